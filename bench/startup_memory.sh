#!/usr/bin/env bash
# Start-up time and memory of the client against a bare WebKitGTK window (bench/bare_webkit.cc)
# loading the same login page from the demo portal, pair by pair.
#
#   bench/startup_memory.sh [--pairs N] [--timeout S] [--settle S] [--build DIR]
#                           [--client PROGRAM] [--bare PROGRAM] [--host-net]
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
# The runs alternate (bare, client, then client, bare, ...) so that drift of a shared
# machine falls on both sides alike; one warm-up pair is not counted.
#
# The client loads http://localhost:47800/client/login, as its deployment says; the bare
# window is given the same address. So the bench's portal must be on port 47800. It runs in
# a private network namespace (unshare --net, as root) where that port is always free and no
# portal the user runs is disturbed; with --host-net, or where no namespace can be made, it
# uses the machine's loopback and stops with an error when the port is taken.
# Without DISPLAY the whole run gets its own Xvfb with openbox (tests/support/with-x.sh).
# Environment variables given to the script reach both programs alike (for instance
# WEBKIT_DISABLE_COMPOSITING_MODE=1).
#
# Exit status: 0 when every counted run of both sides reached document complete, 1 when a
# side did not (its figures are then missing, never guessed), 2 for bad arguments or a
# missing program.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
pairs=10 timeout=30 settle=3 build="$root/build" client="" bare="" host_net=0
args=("$@")
usage() { sed -n '2,6p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }
number() { [[ "$2" =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "startup_memory: $1 wants a number" >&2; exit 2; }; }
while [[ $# -gt 0 ]]; do
  case "$1" in
    --pairs) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage; pairs=$2; shift 2 ;;
    --timeout) [[ "${2:-}" =~ ^[1-9][0-9]*$ ]] || usage; timeout=$2; shift 2 ;;
    --settle) number "$1" "${2:-}"; settle=$2; shift 2 ;;
    --build) build=${2:?}; shift 2 ;;
    --client) client=${2:?}; shift 2 ;;
    --bare) bare=${2:?}; shift 2 ;;
    --host-net) host_net=1; shift ;;
    -h|--help) usage ;;
    *) echo "startup_memory: unknown argument $1" >&2; usage ;;
  esac
done
build=$(cd "$build" 2>/dev/null && pwd) || { echo "startup_memory: no build folder" >&2; exit 2; }
client=${client:-$build/BrightfoldArdentia}
bare=${bare:-$build/bench/bare-webkit}
portal=$build/tools/demo-portal/demo-portal
for p in "$client" "$bare" "$portal"; do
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
"$portal" --port 47800 --log "$log" --ready-file "$work/ready" --load-beacon \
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
stop_tree() {
  local pid=$1
  tree=($(descendants "$pid"))
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do alive "$pid" || break; pause 0.1; done
  # The engine's helpers linger for seconds after their program is gone; they hold nothing
  # of value (the run's home is thrown away), so they go at once.
  kill -TERM "${tree[@]}" 2>/dev/null || true
  for _ in $(seq 1 10); do alive "${tree[@]}" || break; pause 0.1; done
  kill -KILL "${tree[@]}" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  tree=()
}

# The request log, read as it grows; a line the portal is still writing is kept for later.
exec {log_fd}<"$log"
partial=""
# next_beacon: reads the log's new lines; true with the page's time in `loaded` when one of
# them is the load beacon.
next_beacon() {
  local line
  while :; do
    if IFS= read -r -u "$log_fd" line; then
      line=$partial$line partial=""
      if [[ "$line" == *'"path":"/client/loaded?t='* ]]; then
        loaded=${line#*\"path\":\"/client/loaded?t=}
        loaded=${loaded%%[!0-9]*}
        [[ -n "$loaded" ]] && return 0
      fi
    else
      partial+=$line
      return 1
    fi
  done
}

# run_one NAME PROGRAM [ARG...]: sets run_ms, run_cpu_ms, run_pss_kb, run_own_kb, run_procs,
# or run_error.
run_one() {
  local name=$1; shift
  local home; home=$(mktemp -d "$work/$name.XXXXXX")
  mkdir -p "$home/.config" "$home/.cache" "$home/.local/share" "$home/run"
  chmod 700 "$home/run"
  run_ms="" run_cpu_ms="" run_pss_kb="" run_own_kb="" run_procs="" run_error=""
  local loaded=""
  while next_beacon; do :; done  # whatever came before this run
  loaded=""
  (
    export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
           XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
    cd "$home"
    echo "$EPOCHREALTIME" >"$home/started"
    exec "$@"
  ) >"$home/output" 2>&1 &
  local pid=$!
  running=$pid

  # Wait for the beacon line, reading the log without starting a process per look.
  local deadline=$((${EPOCHREALTIME/./} + timeout * 1000000))
  while :; do
    next_beacon && break
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null && run_error="exited" || run_error="exited with status $?"
      run_error="$run_error before document complete"
      break
    fi
    if [[ ${EPOCHREALTIME/./} -ge $deadline ]]; then
      run_error="never reached document complete (no load event within ${timeout} s)"
      break
    fi
    pause 0.01
  done
  if [[ -n "$loaded" ]]; then
    run_cpu_ms=$(cpu_ms $(descendants "$pid"))
    local started; started=$(<"$home/started")
    run_ms=$(awk -v a="$started" -v b="$loaded" 'BEGIN { printf "%.1f", b - a * 1000 }')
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
  fi
  stop_tree "$pid"
  running=""
  if [[ -n "$run_error" && -s "$home/output" ]]; then
    run_error="$run_error; its last output: $(tail -n 3 "$home/output" | tr '\n' ' ')"
  fi
}

# --- The pairs --------------------------------------------------------------------------------
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
declare -A ms=() cpu=() pss=() own=() ms_pair=() failures=() streak=() given_up=()
sides=(bare client)
bare_cmd=("$bare" "$url")
client_cmd=("$client")

echo "Start-up and memory, bare WebKitGTK window against the client: $pairs pairs after one" \
     "warm-up pair, a fresh HOME per run; portal on port 47800$([[ $host_net -eq 0 ]] && echo ' in a private network')."
for ((pair = 0; pair <= pairs; pair++)); do
  if ((pair % 2 == 1)); then order=(bare client); else order=(client bare); fi
  [[ $pair -eq 0 ]] && order=(bare client)
  for side in "${order[@]}"; do
    [[ -z "${given_up[$side]:-}" ]] || continue
    if [[ $side == bare ]]; then run_one bare "${bare_cmd[@]}"; else run_one client "${client_cmd[@]}"; fi
    label=$([[ $pair -eq 0 ]] && echo "warm-up" || echo "pair $pair")
    if [[ -n "$run_error" ]]; then
      printf '  %-8s %-6s  %s\n' "$label" "$side" "$run_error"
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
    printf '  %-8s %-6s  %7.1f ms (CPU %5d ms)  PSS %6.1f MiB (own %6.1f)  %d processes\n' \
      "$label" "$side" "$run_ms" "$run_cpu_ms" "$(mib "$run_pss_kb")" "$(mib "$run_own_kb")" \
      "$run_procs"
    [[ $pair -eq 0 ]] && continue
    ms[$side]+="$run_ms "
    cpu[$side]+="$run_cpu_ms "
    pss[$side]+="$(mib "$run_pss_kb") "
    own[$side]+="$(mib "$run_own_kb") "
    ms_pair[$pair,$side]=$run_ms
  done
done

# min, median, max of the numbers given, with DIGITS decimals: stats DIGITS NUMBER...
stats() { local digits=$1; shift; printf '%s\n' "$@" | sort -g | awk -v d="$digits" '{ v[NR] = $1 } END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  f = "%." d "f"; printf f " " f " " f, v[1], m, v[NR] }'; }

echo
printf '%-26s %9s %9s %9s %5s\n' "" min median max runs
declare -A median=()
for side in "${sides[@]}"; do
  read -r -a t <<<"${ms[$side]:-}"
  if [[ ${#t[@]} -eq 0 ]]; then
    printf '%-26s %s\n' "$side" "no figures: never reached document complete"
    continue
  fi
  for figure in "start-up (ms)" "start-up CPU (ms)" "PSS (MiB)" "own PSS (MiB)"; do
    case "$figure" in
      "start-up (ms)") read -r -a v <<<"${ms[$side]}"; key=ms ;;
      "start-up CPU (ms)") read -r -a v <<<"${cpu[$side]}"; key=cpu ;;
      "PSS (MiB)") read -r -a v <<<"${pss[$side]}"; key=pss ;;
      "own PSS (MiB)") read -r -a v <<<"${own[$side]}"; key=own ;;
    esac
    read -r a b c <<<"$(stats 1 "${v[@]}")"
    median[$side,$key]=$b
    printf '%-26s %9s %9s %9s %5d\n' "$side $figure" "$a" "$b" "$c" "${#v[@]}"
  done
done

status=0
for side in "${sides[@]}"; do
  if [[ ${failures[$side]:-0} -gt 0 ]]; then
    echo "$side: ${failures[$side]} run(s) did not reach document complete"
    status=1
  fi
done
if [[ -n "${median[bare,ms]:-}" && -n "${median[client,ms]:-}" ]]; then
  ratios=()
  for ((pair = 1; pair <= pairs; pair++)); do
    [[ -n "${ms_pair[$pair,bare]:-}" && -n "${ms_pair[$pair,client]:-}" ]] || continue
    ratios+=("$(awk -v c="${ms_pair[$pair,client]}" -v b="${ms_pair[$pair,bare]}" 'BEGIN { printf "%.3f", c / b }')")
  done
  pair_text="no pair with both sides"
  if [[ ${#ratios[@]} -gt 0 ]]; then
    read -r lo mid hi <<<"$(stats 2 "${ratios[@]}")"
    pair_text="pair by pair: min $lo, median $mid, max $hi"
  fi
  awk -v c="${median[client,ms]}" -v b="${median[bare,ms]}" -v p="$pair_text" \
      -v cc="${median[client,cpu]}" -v bc="${median[bare,cpu]}" 'BEGIN {
    printf "start-up, client / bare:      %.2f (ratio of medians; %s); aim at most 1.30\n", c / b, p
    printf "start-up CPU, client / bare:  %.2f (ratio of medians)\n", cc / bc }'
  awk -v c="${median[client,pss]}" -v b="${median[bare,pss]}" -v cu="${median[client,own]}" -v bu="${median[bare,own]}" 'BEGIN {
    printf "memory, client - bare:        PSS %+.1f MiB, own PSS %+.1f MiB (differences of medians); aim at most +30 MB\n", c - b, cu - bu }'
fi
exit $status
