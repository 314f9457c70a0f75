#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan; folder build-fuzz) and runs
# each on its corpus, two at a time. A crash, a failed check, a leak, an input slower than
# 10 s or an undefined-behaviour report stops that target and fails the script; the input
# is kept in build-fuzz/artifacts/.
#
# Usage: scripts/fuzz.sh [--seconds N | --runs N] [--jobs N] [--no-build] [TARGET...]
#   --seconds N   run each target N seconds (default 60)
#   --runs N      run each target for N inputs instead
#   --jobs N      how many targets run at once (default 2)
#   TARGET        config_document, skin_document, ... (default: every target)
# Inputs that reach new code are kept in build-fuzz/corpus/<target>, so later runs start
# from them. For a long run of one target, see README ("Fuzzing and sanitizers").
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build-fuzz
limit=(-max_total_time=60)
jobs=2
do_build=1
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done

export CCACHE_BASEDIR="$root"
if [[ $do_build -eq 1 ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DARDENTIA_FUZZ=ON -DARDENTIA_BUILD_TESTS=OFF -DARDENTIA_BUILD_BENCH=OFF \
    -DARDENTIA_BUILD_TOOLS=OFF >/dev/null
  cmake --build "$build" --target fuzz_targets
fi

if [[ ${#targets[@]} -eq 0 ]]; then
  for f in fuzz/*_fuzzer.cc; do
    n=${f##*/}
    targets+=("${n%_fuzzer.cc}")
  done
fi

# Seeds beyond fuzz/corpus/<target>: the deployment's documents and the tests' own.
extra_seeds() {
  case "$1" in
    config_document) echo resources/xml tests/app/deployments/*/xml ;;
    skin_document) echo resources/xml ;;
  esac
}
dictionary() {
  case "$1" in
    config_document|skin_document|update_description) echo "-dict=fuzz/xml.dict" ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
if [[ -z ${ASAN_SYMBOLIZER_PATH:-} ]] && command -v llvm-symbolizer-14 >/dev/null; then
  export ASAN_SYMBOLIZER_PATH=$(command -v llvm-symbolizer-14)
fi
mkdir -p "$build/artifacts" "$build/logs"

run_target() {
  local t=$1 exe="$build/fuzz/${1}_fuzzer"
  [[ -x $exe ]] || { echo "$t: no fuzz target $exe" >&2; return 2; }
  mkdir -p "$build/corpus/$t"
  local started=$SECONDS status=0
  # shellcheck disable=SC2046
  "$exe" "${limit[@]}" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t-" $(dictionary "$t") \
    "$build/corpus/$t" "fuzz/corpus/$t" $(extra_seeds "$t") \
    >"$build/logs/$t.log" 2>&1 || status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$t.log" | tail -1)
  if [[ $status -eq 0 ]]; then
    echo "$t: ${runs:-?} inputs in $((SECONDS - started)) s, nothing found"
  else
    echo "$t: FAILED (exit $status) after $((SECONDS - started)) s; log $build/logs/$t.log"
    grep -E 'ERROR|runtime error|fuzz check failed|SUMMARY|Test unit written' \
      "$build/logs/$t.log" | head -20 || true
  fi
  return $status
}

failed=0
pids=()
names=()
reap() {  # waits for the oldest running target
  local status=0
  wait "${pids[0]}" || status=$?
  [[ $status -eq 0 ]] || failed=1
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
}
for t in "${targets[@]}"; do
  while [[ ${#pids[@]} -ge $jobs ]]; do reap; done
  run_target "$t" &
  pids+=($!)
  names+=("$t")
done
while [[ ${#pids[@]} -gt 0 ]]; do reap; done
[[ $failed -eq 0 ]] || { echo "fuzzing found faults (inputs in $build/artifacts/)" >&2; exit 1; }
echo "fuzzing: ${#targets[@]} targets, nothing found"
