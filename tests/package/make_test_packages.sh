#!/usr/bin/env bash
# The package tests' setup: this platform's packages of the build tree, made into a
# folder of their own as scripts/package.sh makes them into dist/; for Windows also an
# older installer (version 0.9.0, with a file the current version no longer has), to
# upgrade from.
#   tests/package/make_test_packages.sh <build tree> <folder>
set -euo pipefail
tree=$1
folder=$2
packaging=$(cd "$(dirname "$0")/../../packaging" && pwd)
source "$tree/package.env"
# A tree outside a git checkout has no commit time; any fixed time serves the tests.
if ! git -C "$CRANZEL_SOURCE_DIR" rev-parse --git-dir >/dev/null 2>&1; then
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-0}
fi

rm -rf "$folder"
"$packaging/$CRANZEL_PACKAGE_PLATFORM-packages.sh" "$tree" "$folder" >/dev/null
if [[ "$CRANZEL_PACKAGE_PLATFORM" == windows ]]; then
  older=$folder/older-contents
  unzip -q "$folder/$CRANZEL_PRODUCT_NAME-$CRANZEL_VERSION-windows-x64.zip" -d "$older"
  echo "left over from 0.9.0" >"$older/Cranzel.vst3/Contents/Resources/only-in-0.9.0.txt"
  "$packaging/windows/make-installer.sh" "$tree" "$older" 0.9.0 "$folder/older/$CRANZEL_PRODUCT_NAME-0.9.0-windows-x64-setup.exe"
fi
