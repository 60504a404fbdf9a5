#!/usr/bin/env bash
# Builds the release flavour and installs Cranzel.vst3 where Linux hosts look for the
# user's plug-ins (~/.vst3), replacing an earlier copy.
#   scripts/install-bundle.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh release

bundle=build/release/Cranzel.vst3
if [[ ! -f "$bundle/Contents/x86_64-linux/Cranzel.so" ]]; then
  echo "install-bundle.sh: $bundle was not built (the plug-in class src/effect/cranzel.cpp is not there yet)" >&2
  exit 1
fi

target_dir="$HOME/.vst3"
mkdir -p "$target_dir"
# Copy beside the old bundle first, so a host scanning meanwhile never sees half a bundle.
staging=$(mktemp -d "$target_dir/.Cranzel.vst3.XXXXXX")
chmod 755 "$staging"
trap 'rm -rf "$staging"' EXIT
cp -R "$bundle/." "$staging/"
rm -rf "$target_dir/Cranzel.vst3"
mv "$staging" "$target_dir/Cranzel.vst3"
trap - EXIT
echo "Installed $target_dir/Cranzel.vst3"
