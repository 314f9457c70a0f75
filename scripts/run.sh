#!/usr/bin/env bash
# Builds what is missing and runs the client of the default deployment against the demo
# portal: the portal is started when its port (47800) is free and stopped when the client
# exits. Without a display, the client runs on a private Xvfb with a window manager and a
# system tray.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler cache keyed on paths inside the checkout, so clones and worktrees share hits.
export CCACHE_BASEDIR="$PWD"
scripts/deps.sh run
if [[ ! -f build/build.ninja ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
fi
cmake --build build --target ardentia_client demo_portal
client=$(find build -maxdepth 1 -type f -executable -name 'BrightfoldArdentia*' | head -n1)
portal=build/tools/demo-portal/demo-portal
port=47800

portal_pid=""
ready=""
stop_portal() {
  if [[ -n "$portal_pid" ]]; then
    kill "$portal_pid" 2>/dev/null || true
    wait "$portal_pid" 2>/dev/null || true
  fi
  [[ -z "$ready" ]] || rm -f "$ready"
}
trap stop_portal EXIT

# Something answers on the port: leave it to serve the client.
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "run.sh: port $port is in use; the client talks to whatever serves it." >&2
else
  ready=$(mktemp -u -t ardentia-portal.XXXXXX)
  "$portal" --port "$port" --ready-file "$ready" &
  portal_pid=$!
  for _ in $(seq 1 100); do
    [[ -s "$ready" ]] && break
    kill -0 "$portal_pid" 2>/dev/null || break
    sleep 0.1
  done
  [[ -s "$ready" ]] || { echo "run.sh: the demo portal did not start" >&2; exit 1; }
fi

set +e
if [[ -n "${DISPLAY:-}" ]]; then
  "$client" "$@"
elif [[ -x scripts/tour.sh ]]; then
  # The headless tour: scripts/tour.sh CLIENT SHOT_DIR drives the login page, the game
  # opened from the page's button, the way back to the login window and the exit, with a
  # screenshot per step, and exits 0 when the tour completed. It comes with the login and
  # game windows; until then the client simply runs on the private X server.
  shots=$(mktemp -d -t ardentia-tour.XXXXXX)
  echo "No display: touring the client on a private X server; screenshots in $shots" >&2
  tests/support/with-x.sh --tray -- scripts/tour.sh "$client" "$shots"
else
  echo "No display: running the client on a private X server (Ctrl+C ends it)." >&2
  tests/support/with-x.sh --tray --keep-home -- "$client" "$@"
fi
exit $?
