#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, -fsanitize=fuzzer,address,undefined and
# float-divide-by-zero) in build/fuzz and runs each for a bounded time, as many at
# once as there are cores.
# Each run starts from the seed corpus in fuzz/corpus/<target> and writes what it
# learns to build/fuzz/corpus/<target>, leaving the repository's seeds as they are.
# Any finding (crash, sanitizer report, failed check, leak, timeout) fails the run;
# its input is kept as build/fuzz/findings/<target>-<kind>-<hash>.
#   scripts/fuzz.sh [seconds per target] [target ...]   (default: 60, all targets)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(fuzz_base64 fuzz_line_channel fuzz_page_message fuzz_state)

dir=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRANZEL_FUZZ=ON >/dev/null
cmake --build "$dir" --parallel "${CRANZEL_JOBS:-$(nproc)}" --target "${targets[@]}"

mkdir -p "$dir/findings" "$dir/logs"
# libFuzzer's own options for every run: the time, a per-input time limit, and where
# findings go. Leak checks come with the address sanitizer.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run() {
  local target=$1
  mkdir -p "$dir/corpus/$target"
  if "$dir/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$dir/findings/$target-" "$dir/corpus/$target" "fuzz/corpus/$target" \
       >"$dir/logs/$target.log" 2>&1; then
    echo "fuzz: $target: $(grep -m1 -o 'Done [0-9]* runs' "$dir/logs/$target.log" || echo done), no finding"
  else
    echo "fuzz: $target: FINDING (log: $dir/logs/$target.log)" >&2
    tail -n 40 "$dir/logs/$target.log" >&2
    return 1
  fi
}

# As many runs at once as there are cores; each leaves its result in a file of its own.
rm -f "$dir"/logs/*.failed
jobs_max=${CRANZEL_JOBS:-$(nproc)}
for target in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= jobs_max )); do sleep 1; done
  (run "$target" || touch "$dir/logs/$target.failed") &
done
wait
status=0
for target in "${targets[@]}"; do
  [[ -e "$dir/logs/$target.failed" ]] && status=1
done
exit $status
