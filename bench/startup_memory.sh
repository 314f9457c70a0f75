#!/usr/bin/env bash
# Start-up time and memory of the client against a bare WebKitGTK window (bench/bare_webkit.cc)
# loading the same login page from the demo portal, pair by pair; then the time it takes to
# enter the game.
#
#   bench/startup_memory.sh [--pairs N] [--timeout S] [--settle S] [--build DIR]
#                           [--client PROGRAM] [--bare PROGRAM] [--compare PROGRAM]
#                           [--no-game] [--host-net]
#
# Each run starts one program with a fresh, empty HOME and XDG folders (a cold profile: no
# browser cache, cookies or settings carried over; the system's file cache is warm after the
# warm-up pair) and measures
#   - start-up: from the moment the program is executed to the login page's load event
#     ("document complete"), which the page reports to the portal's /client/loaded beacon
#     with its own clock (the machine's wall clock, whole milliseconds);
#   - memory: the proportional set size (Pss, summed over the mappings of /proc/<pid>/smaps,
#     which is smaps_rollup's total) of the program and every process below it (the engine's
#     web and network processes, the sandbox helpers), once it has settled: --settle seconds
#     (default 3) after the page completed, then as soon as the processes were idle for a
#     second and their own memory changed by less than 1 MiB in it. "own" is the part of
#     PSS outside the system's files: libraries and fonts are shared with whatever else runs
#     on the machine, which shifts their share between runs; heap, stacks, the buffers the
#     processes share with each other and the program's own executable stay.
#   - entering the game (unless --no-game): once memory is measured, the login page enters
#     the game as a player's click on "进入游戏" would (the portal runs with --hold-enter and
#     is sent SIGUSR1); the time from that moment to the game page's load event, both by the
#     page's clock. The client opens its game window for it; the bare window and a compared
#     program load the game page in the same view. Each pair also has a "cold" run: the bare
#     window started on the game page itself (from its exec to the page's load event).
#   - the exit: from SIGTERM, which the client takes as its own exit command, to the end
#     of the program's process. The portal stalls the update description half way
#     (--stall-update), so the client's download of it is still in flight then (unless the
#     run took over 25 s: the download gives up after 30 s of silence; such runs are left
#     out of this figure).
# The runs alternate (bare, client, then client, bare, ...) so that drift of a shared
# machine falls on all sides alike; one warm-up pair is not counted. --compare adds a third
# program to every pair, started with no arguments like the client (for instance a one-line
# script that opens the login page in another browser); it is measured the same way.
#
# The client loads http://localhost:47800/client/login, as its deployment says; the bare
# window is given the same address. So the bench's portal must be on port 47800. It runs in
# a private network namespace (unshare --net, as root) where that port is always free and no
# portal the user runs is disturbed; with --host-net, or where no namespace can be made, it
# uses the machine's loopback and stops with an error when the port is taken.
# Without DISPLAY the whole run gets its own Xvfb with openbox (tests/support/with-x.sh).
# Environment variables given to the script reach every program alike (for instance
# WEBKIT_DISABLE_COMPOSITING_MODE=1).
#
# Exit status: 0 when every counted run of every side reached document complete (and the
# game page, when measured), 1 when a side did not (its figures are then missing, never
# guessed), 2 for bad arguments or a missing program.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
pairs=10 timeout=30 settle=3 build="$root/build" client="" bare="" compare="" host_net=0 game=1
args=("$@")
usage() { sed -n '2,8p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }
number() { [[ "$2" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "startup_memory: $1 wants a number" >&2; exit 2; }; }
while [[ $# -gt 0 ]]; do
  case "$1" in
    --pairs) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage; pairs=$2; shift 2 ;;
    --timeout) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage; timeout=$2; shift 2 ;;
    --settle) number "$1" "${2:-}"; settle=$2; shift 2 ;;
    --build) build=${2:?}; shift 2 ;;
    --client) client=${2:?}; shift 2 ;;
    --bare) bare=${2:?}; shift 2 ;;
    --compare) compare=${2:?}; shift 2 ;;
    --no-game) game=0; shift ;;
    --host-net) host_net=1; shift ;;
    -h|--help) usage ;;
    *) echo "startup_memory: unknown argument $1" >&2; usage ;;
  esac
done
build=$(cd "$build" 2>/dev/null && pwd) || { echo "startup_memory: no build folder" >&2; exit 2; }
client=${client:-$build/BrightfoldArdentia}
bare=${bare:-$build/bench/bare-webkit}
portal=$build/tools/demo-portal/demo-portal
for p in "$client" "$bare" "$portal" ${compare:+"$compare"}; do
  if [[ ! -x "$p" ]]; then
    echo "startup_memory: $p is missing or not executable; the build makes them with:" >&2
    echo "  cmake -S . -B build -G Ninja && ninja -C build ardentia_client bare_webkit demo_portal" >&2
    exit 2
  fi
done

# --- A display, then a private network ------------------------------------------------------
# The X server stays in the machine's network: X servers pick their display numbers through
# sockets in both the file system and the network namespace's abstract space, and one started
# inside a private network could take the number of a server outside it. Programs inside
# reach it through its socket file.
if [[ -z "${DISPLAY:-}" ]]; then
  [[ -z "${ARDENTIA_BENCH_X:-}" ]] || { echo "startup_memory: no display" >&2; exit 1; }
  export ARDENTIA_BENCH_X=1
  exec "$root/tests/support/with-x.sh" -- "${BASH_SOURCE[0]}" "${args[@]}"
fi
if [[ $host_net -eq 0 && -z "${ARDENTIA_BENCH_NETNS:-}" ]]; then
  if command -v ip >/dev/null && unshare --net true 2>/dev/null; then
    export ARDENTIA_BENCH_NETNS=1
    exec unshare --net -- "${BASH_SOURCE[0]}" "${args[@]}"
  fi
  echo "startup_memory: no private network namespace here (needs root and ip); using the" \
       "machine's loopback" >&2
  host_net=1
fi
[[ -z "${ARDENTIA_BENCH_NETNS:-}" ]] || ip link set lo up
export NO_AT_BRIDGE=1 GTK_A11Y=none GDK_BACKEND=x11

# --- The portal -------------------------------------------------------------------------------
work=$(mktemp -d -t startup-bench.XXXXXX)
portal_pid="" bus_pid="" running="" tree=()
cleanup() {
  local rc=$?
  [[ -z "$running" ]] || tree+=($(descendants "$running"))
  [[ ${#tree[@]} -eq 0 ]] || kill -KILL "${tree[@]}" 2>/dev/null || true
  if [[ -n "$portal_pid" ]]; then kill "$portal_pid" 2>/dev/null || true; wait "$portal_pid" 2>/dev/null || true; fi
  [[ -z "$bus_pid" ]] || kill "$bus_pid" 2>/dev/null || true
  for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$work" 2>/dev/null && break; sleep 0.2; done
  exit $rc
}
trap cleanup EXIT INT TERM

exec {tick}<> <(:)  # read -t on a pipe nobody writes: a pause without a process
pause() { read -r -t "$1" -u "$tick" _ || true; }

# A session bus of the bench's own, stopped with it: the same for both programs, none of the
# user's desktop services involved, and no bus left behind by autolaunching.
if bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 </dev/null 2>/dev/null); then
  export DBUS_SESSION_BUS_ADDRESS=${bus%%$'\n'*}
  bus_pid=${bus##*$'\n'}
else
  echo "startup_memory: cannot start a session bus (dbus-daemon)" >&2
  exit 1
fi

log=$work/requests.log
: >"$log"
"$portal" --port 47800 --log "$log" --ready-file "$work/ready" --load-beacon --hold-enter --stall-update \
  >"$work/portal.out" 2>&1 &
portal_pid=$!
for _ in $(seq 1 200); do
  [[ -s "$work/ready" ]] && break
  kill -0 "$portal_pid" 2>/dev/null || break
  pause 0.05
done
if [[ ! -s "$work/ready" ]]; then
  echo "startup_memory: the demo portal did not start on port 47800:" >&2
  cat "$work/portal.out" >&2
  [[ $host_net -eq 0 ]] || echo "  (another portal may be running; stop it, or run as root" \
                                "for a private network)" >&2
  exit 1
fi
url="http://localhost:47800/client/login"
game_url="http://localhost:47800/joingame/code?server=1"

# --- One run ----------------------------------------------------------------------------------
# The pid and every process below it, from the parent links in /proc.
descendants() {
  local -A parent=()
  local stat rest pid
  for stat in /proc/[0-9]*/stat; do
    read -r rest 2>/dev/null <"$stat" || continue
    pid=${stat#/proc/}; pid=${pid%/stat}
    rest=${rest##*) }            # after the command name, which may hold anything
    rest=${rest#* }              # drop the state
    parent[$pid]=${rest%% *}
  done
  local -a found=("$1")
  local i=0 p
  while [[ $i -lt ${#found[@]} ]]; do
    for p in "${!parent[@]}"; do
      [[ "${parent[$p]}" == "${found[$i]}" ]] && found+=("$p")
    done
    i=$((i + 1))
  done
  echo "${found[@]}"
}

# "PSS OWN" in kB summed over the pids: the proportional set size, and the part of it outside
# the system's files (libraries, fonts, caches), whose pages other programs on the machine may
# share and so shift from one run to the next. What is left is what the program itself holds:
# heap, stacks, shared buffers between its processes, its own executable.
memory_kb() {
  local p files=()
  for p in "$@"; do [[ -r "/proc/$p/smaps" ]] && files+=("/proc/$p/smaps"); done
  [[ ${#files[@]} -gt 0 ]] || { echo "0 0"; return; }
  # A process may end while it is read; cat goes on with the others.
  { cat "${files[@]}" 2>/dev/null || true; } |
    awk '/^[0-9a-f]+-[0-9a-f]+ / { system_file = $6 ~ /^\/(usr|lib|lib32|lib64|bin|sbin|etc|var)\// }
         /^Pss:/ { pss += $2; if (!system_file) own += $2 }
         END { printf "%d %d\n", pss, own }'
}

# Processor time in ms used so far by the pids and by their children already reaped.
cpu_ms() {
  local p line total=0 tick_hz
  tick_hz=$(getconf CLK_TCK)
  for p in "$@"; do
    read -r line 2>/dev/null <"/proc/$p/stat" || continue
    local -a f
    read -r -a f <<<"${line##*) }"
    total=$((total + f[11] + f[12] + f[13] + f[14]))
  done
  echo $((total * 1000 / tick_hz))
}

alive() { local p; for p in "$@"; do kill -0 "$p" 2>/dev/null && return 0; done; return 1; }

# Ends the program the way a user's session would (SIGTERM), then whatever is left of it.
# Sets run_exit_ms: from the signal to the program's own end (empty when it had to be
# killed after 10 s).
stop_tree() {
  local pid=$1 asked dog
  tree=($(descendants "$pid"))
  run_exit_ms=""
  asked=$EPOCHREALTIME
  kill -TERM "$pid" 2>/dev/null || true
  (sleep 10; kill -KILL "$pid" 2>/dev/null) &
  dog=$!
  # The program is this script's child: wait returns the moment it ends.
  if wait "$pid" 2>/dev/null || [[ $? -ne 137 ]]; then
    run_exit_ms=$(awk -v a="$asked" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  fi
  kill "$dog" 2>/dev/null || true
  wait "$dog" 2>/dev/null || true
  # The engine's helpers linger for seconds after their program is gone; they hold nothing
  # of value (the run's home is thrown away), so they go at once.
  kill -TERM "${tree[@]}" 2>/dev/null || true
  for _ in $(seq 1 10); do alive "${tree[@]}" || break; pause 0.1; done
  kill -KILL "${tree[@]}" 2>/dev/null || true
  tree=()
}

# The request log, read as it grows; a line the portal is still writing is kept for later.
exec {log_fd}<"$log"
partial=""
# next_beacon: reads the log's new lines; true when one of them is a load beacon, with the
# page's time in `loaded`, its page in `loaded_page` ("login" or "game") and, for a game
# page entered from the login page, the time of the entry in `entered`.
next_beacon() {
  local line rest
  while :; do
    if IFS= read -r -u "$log_fd" line; then
      line=$partial$line partial=""
      [[ "$line" == *'"path":"/client/loaded?t='* ]] || continue
      rest=${line#*\"path\":\"/client/loaded?t=}
      loaded=${rest%%[!0-9]*}
      [[ -n "$loaded" ]] || continue
      rest=${rest%%\"*}
      entered=""
      case "$rest" in
        *"page=%2Fclient%2Flogin"*) loaded_page=login ;;
        *"page=%2Fjoingame%2Fcode"*)
          loaded_page=game
          if [[ "$rest" == *"entered%3D"* ]]; then
            entered=${rest#*entered%3D}
            entered=${entered%%[!0-9]*}
          fi ;;
        *) continue ;;
      esac
      return 0
    else
      partial+=$line
      return 1
    fi
  done
}

# wait_beacon PID PAGE: waits for the load beacon of PAGE ("login" or "game"); sets
# run_error when the program ends or the timeout passes first. While waiting for the game
# entered from the login page, the portal is told to let the page enter (again every half
# second: the page may not have asked yet).
wait_beacon() {
  local pid=$1 page=$2 release=${3:-0} next_release=0 now
  local deadline=$((${EPOCHREALTIME/./} + timeout * 1000000))
  while :; do
    while next_beacon; do
      [[ "$loaded_page" == "$page" ]] && return 0
    done
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null && run_error="exited" || run_error="exited with status $?"
      run_error="$run_error before the $page page's load event"
      return 1
    fi
    now=${EPOCHREALTIME/./}
    if [[ $now -ge $deadline ]]; then
      run_error="never reached the $page page's load event within ${timeout} s"
      return 1
    fi
    if [[ $release -eq 1 && $now -ge $next_release ]]; then
      kill -USR1 "$portal_pid" 2>/dev/null || true
      next_release=$((now + 500000))
    fi
    pause 0.01
  done
}

# run_one NAME MODE PROGRAM [ARG...]: MODE "login" measures start-up and memory (and, with
# the game rows, the entry into the game); MODE "game" only the start-up to the game page.
# Sets run_ms, run_cpu_ms, run_pss_kb, run_own_kb, run_procs, run_enter_ms, or run_error.
run_one() {
  local name=$1 mode=$2; shift 2
  local home; home=$(mktemp -d "$work/$name.XXXXXX")
  mkdir -p "$home/.config" "$home/.cache" "$home/.local/share" "$home/run"
  chmod 700 "$home/run"
  run_ms="" run_cpu_ms="" run_pss_kb="" run_own_kb="" run_procs="" run_enter_ms="" run_error=""
  local loaded="" loaded_page="" entered=""
  while next_beacon; do :; done  # whatever came before this run
  (
    export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
           XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
    cd "$home"
    echo "$EPOCHREALTIME" >"$home/started"
    exec "$@"
  ) >"$home/output" 2>&1 &
  local pid=$!
  running=$pid

  if wait_beacon "$pid" "$mode"; then
    run_cpu_ms=$(cpu_ms $(descendants "$pid"))
    local started; started=$(<"$home/started")
    run_ms=$(awk -v a="$started" -v b="$loaded" 'BEGIN { printf "%.1f", b - a * 1000 }')
  fi
  if [[ -z "$run_error" && $mode == login ]]; then
    # The web process keeps working and growing for seconds after the load event while it
    # paints, longer on a busy machine, where it may also stall for a while: measure once
    # the processes are idle (under 50 ms of processor time in a second) and their own
    # memory changed by less than 1 MiB in that second.
    pause "$settle"
    local procs last_own=-1 last_cpu=-1 now_cpu i
    for ((i = 0; i < 30; i++)); do
      procs=($(descendants "$pid"))
      read -r run_pss_kb run_own_kb <<<"$(memory_kb "${procs[@]}")"
      now_cpu=$(cpu_ms "${procs[@]}")
      if (( last_cpu >= 0 && now_cpu - last_cpu < 50 &&
            run_own_kb - last_own < 1024 && last_own - run_own_kb < 1024 )); then
        break
      fi
      last_own=$run_own_kb last_cpu=$now_cpu
      pause 1
    done
    run_procs=${#procs[@]}
    if [[ $game -eq 1 ]] && wait_beacon "$pid" game 1; then
      if [[ -n "$entered" ]]; then
        run_enter_ms=$((loaded - entered))
      else
        run_error="the game page came without the moment it was entered"
      fi
    fi
  fi
  # The client's update description never finishes (the portal stalls it): its download
  # is in flight when the exit is asked for, unless the run outlasted the worker's 30 s
  # silence limit.
  run_late=$(awk -v a="$(<"$home/started")" -v b="$EPOCHREALTIME" 'BEGIN { print (b - a > 25) ? 1 : 0 }')
  stop_tree "$pid"
  running=""
  if [[ -n "$run_error" && -s "$home/output" ]]; then
    run_error="$run_error; its last output: $(tail -n 3 "$home/output" | tr '\n' ' ')"
  fi
}

# --- The pairs --------------------------------------------------------------------------------
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
declare -A ms=() cpu=() pss=() own=() procs=() enter=() quit=() at=() failures=() streak=() given_up=()
sides=(bare client)
[[ -z "$compare" ]] || sides+=(compare)
[[ $game -eq 0 ]] || sides+=(cold-game)
declare -A side_mode=([bare]=login [client]=login [compare]=login [cold-game]=game)

echo "Start-up and memory, bare WebKitGTK window against the client$([[ -n "$compare" ]] && echo " and $compare"):" \
     "$pairs pairs after one warm-up pair, a fresh HOME per run; portal on port 47800$([[ $host_net -eq 0 ]] && echo ' in a private network')."
echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((pair = 0; pair <= pairs; pair++)); do
  order=("${sides[@]}")
  if ((pair % 2 == 0 && pair > 0)); then
    order=(); for ((i = ${#sides[@]} - 1; i >= 0; i--)); do order+=("${sides[$i]}"); done
  fi
  for side in "${order[@]}"; do
    [[ -z "${given_up[$side]:-}" ]] || continue
    case $side in
      bare) cmd=("$bare" "$url") ;;
      client) cmd=("$client") ;;
      compare) cmd=("$compare") ;;
      cold-game) cmd=("$bare" "$game_url") ;;
    esac
    run_one "$side" "${side_mode[$side]}" "${cmd[@]}"
    label=$([[ $pair -eq 0 ]] && echo "warm-up" || echo "pair $pair")
    if [[ -n "$run_error" ]]; then
      printf '  %-8s %-9s  %s\n' "$label" "$side" "$run_error"
      failures[$side]=$((${failures[$side]:-0} + 1))
      streak[$side]=$((${streak[$side]:-0} + 1))
      # Two in a row: this side does not reach the page here; stop spending time on it.
      if [[ ${streak[$side]} -ge 2 ]]; then
        given_up[$side]=1
        echo "  $side: given up after two runs in a row without document complete"
      fi
      continue
    fi
    streak[$side]=0
    if [[ ${side_mode[$side]} == game ]]; then
      printf '  %-8s %-9s  %7.1f ms to the game page (CPU %5d ms)\n' "$label" "$side" "$run_ms" "$run_cpu_ms"
    else
      printf '  %-8s %-9s  %7.1f ms (CPU %5d ms)  PSS %6.1f MiB (own %6.1f)  %d processes%s  exit %s ms%s\n' \
        "$label" "$side" "$run_ms" "$run_cpu_ms" "$(mib "$run_pss_kb")" "$(mib "$run_own_kb")" \
        "$run_procs" "${run_enter_ms:+  enter game $run_enter_ms ms}" "${run_exit_ms:-(killed)}" \
        "$([[ $run_late -eq 1 ]] && echo ' (run over 25 s)')"
    fi
    [[ $pair -eq 0 ]] && continue
    ms[$side]+="$run_ms "
    cpu[$side]+="$run_cpu_ms "
    at[$pair,$side]=$run_ms
    if [[ ${side_mode[$side]} == login ]]; then
      pss[$side]+="$(mib "$run_pss_kb") "
      own[$side]+="$(mib "$run_own_kb") "
      procs[$side]+="$run_procs "
      # An exit that had to be killed counts as 10 s; a late run's is left out, as its
      # download may have ended by itself.
      [[ $run_late -eq 1 ]] || quit[$side]+="${run_exit_ms:-10000} "
      if [[ -n "$run_enter_ms" ]]; then
        enter[$side]+="$run_enter_ms "
        at[$pair,$side,enter]=$run_enter_ms
      fi
    fi
  done
done
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# min, median, max of the numbers given, with DIGITS decimals: stats DIGITS NUMBER...
stats() { local digits=$1; shift; printf '%s\n' "$@" | sort -g | awk -v d="$digits" '{ v[NR] = $1 } END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  f = "%." d "f"; printf f " " f " " f, v[1], m, v[NR] }'; }

# pair_ratios A B: min, median, max of A / B over the pairs that have both (keys of `at`).
pair_ratios() {
  local a=$1 b=$2 r=() p
  for ((p = 1; p <= pairs; p++)); do
    [[ -n "${at[$p,$a]:-}" && -n "${at[$p,$b]:-}" ]] || continue
    r+=("$(awk -v x="${at[$p,$a]}" -v y="${at[$p,$b]}" 'BEGIN { printf "%.3f", x / y }')")
  done
  [[ ${#r[@]} -gt 0 ]] && stats 2 "${r[@]}"
}

echo
printf '%-36s %9s %9s %9s %5s\n' "" min median max runs
declare -A median=()
for side in "${sides[@]}"; do
  read -r -a t <<<"${ms[$side]:-}"
  if [[ ${#t[@]} -eq 0 ]]; then
    printf '%-36s %s\n' "$side" "no figures: never reached document complete"
    continue
  fi
  for key in ms cpu pss own procs enter quit; do
    case $key in
      ms) v="${ms[$side]:-}"; figure=$([[ ${side_mode[$side]} == game ]] && echo "start-up to the game page (ms)" || echo "start-up (ms)") ;;
      cpu) v="${cpu[$side]:-}"; figure="start-up CPU (ms)" ;;
      pss) v="${pss[$side]:-}"; figure="PSS (MiB)" ;;
      own) v="${own[$side]:-}"; figure="own PSS (MiB)" ;;
      procs) v="${procs[$side]:-}"; figure="processes" ;;
      enter) v="${enter[$side]:-}"; figure="enter game to its page (ms)" ;;
      quit) v="${quit[$side]:-}"; figure="exit after SIGTERM (ms)" ;;
    esac
    read -r -a vals <<<"$v"
    [[ ${#vals[@]} -gt 0 ]] || continue
    read -r a b c <<<"$(stats 1 "${vals[@]}")"
    median[$side,$key]=$b
    printf '%-36s %9s %9s %9s %5d\n' "$side $figure" "$a" "$b" "$c" "${#vals[@]}"
  done
done

status=0
for side in "${sides[@]}"; do
  if [[ ${failures[$side]:-0} -gt 0 ]]; then
    echo "$side: ${failures[$side]} run(s) did not reach document complete"
    status=1
  fi
done
echo
for side in client compare; do
  [[ -n "${median[bare,ms]:-}" && -n "${median[$side,ms]:-}" ]] || continue
  read -r lo mid hi <<<"$(pair_ratios "$side" bare)"
  printf '%-8s start-up / bare:          pair by pair median %s (min %s, max %s); ratio of medians %s; aim at most 1.10\n' \
    "$side" "$mid" "$lo" "$hi" "$(awk -v c="${median[$side,ms]}" -v b="${median[bare,ms]}" 'BEGIN { printf "%.2f", c / b }')"
  printf '%-8s start-up CPU / bare:      %s (ratio of medians)\n' "$side" \
    "$(awk -v c="${median[$side,cpu]}" -v b="${median[bare,cpu]}" 'BEGIN { printf "%.2f", c / b }')"
  printf '%-8s memory - bare:            PSS %s MiB, own PSS %s MiB, processes %s (differences of medians); aim at most +20 MiB and +1 process\n' "$side" \
    "$(awk -v c="${median[$side,pss]}" -v b="${median[bare,pss]}" 'BEGIN { printf "%+.1f", c - b }')" \
    "$(awk -v c="${median[$side,own]}" -v b="${median[bare,own]}" 'BEGIN { printf "%+.1f", c - b }')" \
    "$(awk -v c="${median[$side,procs]}" -v b="${median[bare,procs]}" 'BEGIN { printf "%+g", c - b }')"
  if [[ -n "${median[$side,quit]:-}" ]]; then
    read -r -a v <<<"${quit[$side]}"
    read -r lo mid hi <<<"$(stats 1 "${v[@]}")"
    printf '%-8s exit after SIGTERM:       median %s ms (min %s, max %s)%s; aim at most 200 ms\n' \
      "$side" "$mid" "$lo" "$hi" "$([[ $side == client ]] && echo ', a download in flight')"
  fi
  if [[ -n "${median[$side,enter]:-}" && -n "${median[cold-game,ms]:-}" ]]; then
    for ((p = 1; p <= pairs; p++)); do [[ -z "${at[$p,$side,enter]:-}" ]] || at[$p,$side-enter]=${at[$p,$side,enter]}; done
    read -r lo mid hi <<<"$(pair_ratios "$side-enter" cold-game)"
    printf '%-8s enter game / bare cold:   pair by pair median %s (min %s, max %s); aim at most 1.00\n' \
      "$side" "$mid" "$lo" "$hi"
  fi
done
exit $status
