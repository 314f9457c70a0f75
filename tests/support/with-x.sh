#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb) with a window manager and a private session
# bus, as a desktop session would, and tears everything down afterwards.
#
#   with-x.sh [--screen WxH] [--compositor] [--tray] [--no-wm] [--home DIR|--keep-home] -- cmd...
#
# By default HOME and the XDG folders point at a fresh temporary folder, so nothing the
# client writes (settings, desktop entries, caches) reaches the real user's files.
set -euo pipefail
screen=1920x1080
compositor=0 tray=0 wm=1 home="" keep_home=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --compositor) compositor=1; shift ;;
    --tray) tray=1; shift ;;
    --no-wm) wm=0; shift ;;
    --home) home=$2; shift 2 ;;
    --keep-home) keep_home=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[[ $# -gt 0 ]] || { echo "with-x.sh: no command" >&2; exit 2; }

tmp=$(mktemp -d -t with-x.XXXXXX)
pids=()
cleanup() {
  local rc=$?
  for ((i=${#pids[@]}-1; i>=0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  # A browser engine's helper processes outlive the program by a moment and may still be
  # writing their caches into the temporary home; the command's status stands regardless.
  for _ in 1 2 3 4 5 6 7 8 9 10; do rm -rf "$tmp" 2>/dev/null && break; sleep 0.2; done
  exit $rc
}
trap cleanup EXIT INT TERM

# Each server takes a display number of its own, claimed by the server's lock file
# (/tmp/.X<n>-lock) before it makes its sockets; a number that is taken makes the server
# exit ("already active") and the next one is tried. Not -displayfd: that scan checks no
# lock, and a server started in another network namespace (another test run under
# `unshare -n`) takes a number in use and replaces its socket in /tmp/.X11-unix, which is
# how sandboxed programs (WebKit's web processes) reach the display. The first number is
# drawn at random from a wide range, clear of servers that scan from 0 and of a number just
# given up by a server still shutting down (which may yet remove the socket file of that
# number after a new server took it over).
num=""
n=$(( (RANDOM * 32768 + RANDOM) % 50000 + 1000 ))
for _attempt in $(seq 1 40); do
  while [[ -e "/tmp/.X$n-lock" ]]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp -noreset +extension RANDR \
    +extension Composite >"$tmp/xvfb.log" 2>&1 &
  xvfb=$!
  # Ready once the lock names this server and the display answers.
  for _ in $(seq 1 100); do
    kill -0 "$xvfb" 2>/dev/null || break
    if [[ "$( { tr -d ' \n' <"/tmp/.X$n-lock"; } 2>/dev/null)" == "$xvfb" ]] &&
       xdpyinfo -display ":$n" >/dev/null 2>&1; then
      num=$n
      break
    fi
    sleep 0.1
  done
  [[ -n "$num" ]] && break
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  n=$((n + 1))
done
pids+=($xvfb)
[[ -n "$num" ]] || { echo "with-x.sh: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$num"
unset WAYLAND_DISPLAY

if [[ $keep_home -eq 0 ]]; then
  [[ -n "$home" ]] || home="$tmp/home"
  mkdir -p "$home"
  export HOME="$home"
  export XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" XDG_DATA_HOME="$home/.local/share"
  export XDG_RUNTIME_DIR="$tmp/run"
  mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
fi
export NO_AT_BRIDGE=1 GTK_A11Y=none

wait_for() { # wait_for CMD...: up to 10 s
  for _ in $(seq 1 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

if [[ $wm -eq 1 ]]; then
  openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
  pids+=($!)
  # openbox sets _NET_SUPPORTING_WM_CHECK on the root window once it manages the screen.
  wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    echo "with-x.sh: window manager not ready" >&2
fi
if [[ $compositor -eq 1 ]]; then
  xcompmgr >"$tmp/xcompmgr.log" 2>&1 &
  pids+=($!)
  wait_for sh -c 'xprop -root | grep -q _NET_WM_CM_S0 || xdpyinfo -ext Composite >/dev/null' || true
  sleep 0.3
fi
if [[ $tray -eq 1 ]]; then
  trayer --edge top --align right --widthtype pixel --width 120 --height 32 --transparent false \
    --expand false --SetDockType true --SetPartialStrut true >"$tmp/trayer.log" 2>&1 &
  pids+=($!)
  wait_for sh -c 'xprop -root | grep -q "_NET_SYSTEM_TRAY_S0" || xdotool search --class trayer' || true
fi

set +e
# A session bus of the command's own, as a desktop session has one; it goes with the
# command. Programs that find a tray or an accessibility bus through it find only what the
# command itself starts there.
dbus-run-session -- "$@"
rc=$?
set -e
exit $rc
