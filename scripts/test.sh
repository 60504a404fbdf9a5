#!/usr/bin/env bash
# Runs every test: installs what is missing, checks the code style, builds, starts a virtual X display
# for the windowed tests, runs the whole suite (C++ suites, page tests in headless
# Chromium, end-to-end tests), then the C++ suites again under ASan+UBSan and
# under TSan, each in a build tree of its own, then the libFuzzer targets for
# CRANZEL_FUZZ_SECONDS each (default 60; scripts/fuzz.sh), and last the Windows
# build's suites under Wine.
#   scripts/test.sh [release|asan|tsan|fuzz|windows ...]   (default: all five)
set -euo pipefail
cd "$(dirname "$0")/.."

flavours=("$@")
((${#flavours[@]})) || flavours=(release asan tsan fuzz windows)

scripts/bootstrap.sh

# One Xvfb for the whole run, on a display number it picks itself.
xvfb_pid=
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
start_xvfb() {
  local fifo; fifo=$(mktemp -u); mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  local display; read -r -t 20 display <"$fifo" || { echo "test.sh: Xvfb did not start" >&2; exit 1; }
  rm -f "$fifo"
  export DISPLAY=":$display"
}
start_xvfb

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

status=0
echo "=== code style"
scripts/check-format.sh || status=1

for flavour in "${flavours[@]}"; do
  if [[ "$flavour" == fuzz ]]; then
    echo "=== fuzz: build and run"
    scripts/fuzz.sh "${CRANZEL_FUZZ_SECONDS:-60}" || status=1
    continue
  fi
  echo "=== $flavour: build"
  scripts/build.sh "$flavour"
  echo "=== $flavour: test"
  # Page tests exercise the browser, not our native code: once is enough.
  exclude=()
  [[ "$flavour" == release ]] || exclude=(-LE page)
  [[ "$flavour" != windows ]] || build/windows/wine-run --serve
  if ! ctest --test-dir "build/$flavour" --output-on-failure --parallel "${CRANZEL_JOBS:-$(nproc)}" --timeout 600 "${exclude[@]}"; then
    status=1
  fi
  # Wine's helper processes outlive the tests; none may stay on the display.
  [[ "$flavour" != windows ]] || build/windows/wine-run --stop || true
done
exit $status
