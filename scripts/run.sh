#!/usr/bin/env bash
# Builds what is missing and runs the client of the default deployment.
# Without a display, the client runs on a private Xvfb with a window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
if [[ ! -f build/build.ninja ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target ardentia_client
client=$(find build -maxdepth 1 -type f -executable -name 'BrightfoldArdentia*' | head -n1)
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$client" "$@"
fi
echo "No display: running the client on a private X server (Ctrl+C ends it)." >&2
exec tests/support/with-x.sh --keep-home -- "$client" "$@"
