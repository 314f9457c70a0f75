#!/usr/bin/env bash
# Builds the client and runs every test. Installs what is missing first; brings its own
# X servers (each GUI test runs on a private Xvfb with a window manager), so it needs no
# display.
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler cache keyed on paths inside the checkout, so clones and worktrees share hits.
export CCACHE_BASEDIR="$PWD"
scripts/deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARDENTIA_WERROR=ON \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build
# The same client as its next version, which the update tests install over this one.
scripts/build-next-version.sh build
cd build
ctest -j2 --output-on-failure --timeout 900 "$@"
