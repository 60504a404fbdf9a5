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
  asan)    sanitize="address,undefined,float-divide-by-zero" ;;
  tsan)    sanitize="thread" ;;
  windows) sanitize=""; options+=(-DCMAKE_TOOLCHAIN_FILE=cmake/MingwToolchain.cmake) ;;
  *) echo "build.sh: unknown flavour '$flavour' (release, asan, tsan or windows)" >&2; exit 2 ;;
esac

dir=build/$flavour
# Rebuilds of unchanged sources come from ccache when it is installed.
if command -v ccache >/dev/null; then
  options+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" "${options[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRANZEL_SANITIZE="$sanitize" \
  -DCRANZEL_WERROR=ON >/dev/null
cmake --build "$dir" --parallel "${CRANZEL_JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"}
