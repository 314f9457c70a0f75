#!/usr/bin/env bash
# Builds the client and runs every test. Installs what is missing first; brings its own
# X servers (each GUI test runs on a private Xvfb with a window manager), so it needs no
# display.
#
# Usage: scripts/test.sh [--quick] [CTEST_ARGS...]
#   Stages, each in a build folder of its own:
#     main   the client and every unit and GUI test (build/)
#     asan   the unit tests built with ASan and UBSan; the first report fails (build-asan/)
#     tsan   the worker and download tests under ThreadSanitizer (build-tsan/)
#     fuzz   every fuzz target for a bounded time on its corpus (build-fuzz/, scripts/fuzz.sh;
#            ARDENTIA_FUZZ_SECONDS per target, default 60)
#   --quick       the main stage only, for day-to-day work; CI runs every stage
#   CTEST_ARGS    go to the main stage's ctest (e.g. -R SkinDocument, -L unit)
set -euo pipefail
cd "$(dirname "$0")/.."
# Compiler cache keyed on paths inside the checkout, so clones and worktrees share hits.
export CCACHE_BASEDIR="$PWD"

quick=0
ctest_args=()
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    *) ctest_args+=("$arg") ;;
  esac
done

# configure DIR [CMAKE_ARGS...]
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >/dev/null
}

# Sanitizer reports stop the program at the first one; frames are named.
sanitizer_environment() {
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
  export LSAN_OPTIONS="print_suppressions=0:suppressions=$PWD/tests/support/lsan.supp"
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan.supp"
}

stage_main() {
  configure build
  cmake --build build
  (cd build && ctest -j2 --output-on-failure --timeout 900 "${ctest_args[@]}")
}

stage_asan() {
  configure build-asan -DARDENTIA_SANITIZE=address,undefined -DARDENTIA_BUILD_BENCH=OFF
  cmake --build build-asan --target unit_tests
  (sanitizer_environment && cd build-asan && ctest -j2 -L unit --output-on-failure --timeout 900)
}

stage_tsan() {
  configure build-tsan -DARDENTIA_SANITIZE=thread -DARDENTIA_BUILD_BENCH=OFF
  cmake --build build-tsan --target unit_tests
  (sanitizer_environment && cd build-tsan &&
     ctest -j2 -L unit --output-on-failure --timeout 900 \
       -R '(ThreadStateTest|ThreadBase|WaitForEvents|DownloadThreadTest|TargetPathTest|ExpandTest)\.')
}

stage_fuzz() {
  scripts/fuzz.sh --seconds "${ARDENTIA_FUZZ_SECONDS:-60}"
}

stages=(main)
[[ $quick -eq 1 ]] || stages+=(asan tsan fuzz)

scripts/deps.sh test
passed=0
for stage in "${stages[@]}"; do
  echo "=== stage $stage"
  started=$SECONDS
  "stage_$stage"
  echo "=== stage $stage passed in $((SECONDS - started)) s"
  passed=$((passed + 1))
done
echo "stages: $passed passed, 0 failed"
