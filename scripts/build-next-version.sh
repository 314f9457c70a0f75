#!/usr/bin/env bash
# Builds the client of this checkout once more, as the next version, for the tests that
# update an installed client: BUILD-next/<name>-<next>.run and its signature. The version
# is the one BUILD names for them (ARDENTIA_NEXT_TEST_VERSION); everything else is
# configured as BUILD is, in a folder beside it (at the same depth), so the compiler cache
# serves all but the version's own file.
#
#   scripts/build-next-version.sh [BUILD]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
build=${1:-build}
cache="$build/CMakeCache.txt"
[[ -f "$cache" ]] || { echo "$0: $build is not a configured build folder" >&2; exit 1; }
setting() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
next=$(setting ARDENTIA_NEXT_TEST_VERSION)
[[ -n "$next" ]] || { echo "$0: $build names no next version (built without tests?)" >&2; exit 1; }

cmake -S . -B "$build-next" -G Ninja -DARDENTIA_VERSION="$next" \
  -DCMAKE_BUILD_TYPE="$(setting CMAKE_BUILD_TYPE)" \
  -DARDENTIA_DEPLOYMENT_DIR="$(setting ARDENTIA_DEPLOYMENT_DIR)" \
  -DARDENTIA_SIGNING_SEED="$(setting ARDENTIA_SIGNING_SEED)" \
  -DARDENTIA_WERROR="$(setting ARDENTIA_WERROR)" \
  -DCMAKE_C_COMPILER_LAUNCHER="$(setting CMAKE_C_COMPILER_LAUNCHER)" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$(setting CMAKE_CXX_COMPILER_LAUNCHER)" \
  -DARDENTIA_BUILD_TESTS=OFF -DARDENTIA_BUILD_BENCH=OFF -DARDENTIA_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build-next" --target installer
