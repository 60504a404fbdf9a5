#!/usr/bin/env bash
# Configures and builds one flavour of the project into build/<flavour>.
#   scripts/build.sh [release|asan|tsan|windows] [target...]   (default: release, everything)
# windows cross-compiles the Windows module and its tests with mingw-w64; they run
# under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
targets=("${@:2}")
# Benchmarks are measured in the release tree only.
options=(-DCRANZEL_BUILD_BENCH=OFF)
case "$flavour" in
  release) sanitize=""; options=(-DCRANZEL_BUILD_BENCH=ON) ;;
  # UBSan's checks plus a floating-point division by zero, which it leaves out by default.
  # The browser helper too, with the address sanitizer (tools/webview/CMakeLists.txt).
  asan)    sanitize="address,undefined,float-divide-by-zero"; options+=(-DCRANZEL_SANITIZE_HELPER=ON) ;;
  tsan)    sanitize="thread" ;;
  windows) sanitize=""; options+=(-DCMAKE_TOOLCHAIN_FILE=cmake/MingwToolchain.cmake) ;;
  *) echo "build.sh: unknown flavour '$flavour' (release, asan, tsan or windows)" >&2; exit 2 ;;
esac

dir=build/$flavour
# Rebuilds of unchanged sources come from ccache when it is installed. The test
# programs share a precompiled header, which ccache caches only with this sloppiness:
# it cannot see the macros and time macros hidden in the header, and the header is
# made moments before the files that include it. The setting goes into the launcher,
# so that a build started from the tree itself (cmake --build) caches the same way.
if command -v ccache >/dev/null; then
  launcher="env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache"
  options+=("-DCMAKE_C_COMPILER_LAUNCHER=$launcher" "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher")
fi
# The sanitizer trees exist to run the tests: -O1 is fast enough under the
# sanitizers, and line tables are all their reports need; the two compile in about
# 60 % of the time of the release tree's -O2 -g.
if [[ -n "$sanitize" ]]; then
  for language in C CXX; do options+=("-DCMAKE_${language}_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"); done
fi
cmake -S . -B "$dir" "${options[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRANZEL_SANITIZE="$sanitize" \
  -DCRANZEL_WERROR=ON >/dev/null
cmake --build "$dir" --parallel "${CRANZEL_JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"}
