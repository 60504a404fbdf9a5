#!/usr/bin/env bash
# Configures and builds one flavour of the project into build/<flavour>.
#   scripts/build.sh [release|asan|tsan]   (default: release)
set -euo pipefail
cd "$(dirname "$0")/.."

flavour=${1:-release}
case "$flavour" in
  release) sanitize="" ;;
  asan)    sanitize="address,undefined" ;;
  tsan)    sanitize="thread" ;;
  *) echo "build.sh: unknown flavour '$flavour' (release, asan or tsan)" >&2; exit 2 ;;
esac

dir=build/$flavour
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRANZEL_SANITIZE="$sanitize" -DCRANZEL_WERROR=ON >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
