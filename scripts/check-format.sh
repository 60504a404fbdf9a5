#!/usr/bin/env bash
# Checks that every tracked C++ file (*.cpp, *.h, *.inc) is formatted as .clang-format says.
#   scripts/check-format.sh         report the files that differ; exit status 1 if any
#   scripts/check-format.sh --fix   reformat them in place
set -euo pipefail
cd "$(dirname "$0")/.."

mode=check
case "${1:-}" in
  "") ;;
  --fix) mode=fix ;;
  *) echo "usage: scripts/check-format.sh [--fix]" >&2; exit 2 ;;
esac

if ! command -v clang-format >/dev/null; then
  echo "check-format.sh: clang-format is missing (scripts/bootstrap.sh installs it)" >&2
  exit 2
fi

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.inc')
if ((${#files[@]} == 0)); then
  exit 0
fi

if [[ $mode == fix ]]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format -i --style=file
  exit 0
fi

# One run per batch; every file that would change is named with its first difference.
if ! printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format --dry-run --Werror --style=file; then
  echo "check-format.sh: files above differ from .clang-format; scripts/check-format.sh --fix applies it" >&2
  exit 1
fi
