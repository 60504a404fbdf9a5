#!/usr/bin/env bash
# Builds the release flavour and installs both bundles where Linux hosts look for the
# user's plug-ins: Cranzel.vst3 into ~/.vst3 and Cranzel.lv2 into ~/.lv2, each
# replacing an earlier copy.
#   scripts/install-bundle.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh release

bundle=build/release/Cranzel.vst3
if [[ ! -f "$bundle/Contents/x86_64-linux/Cranzel.so" ]]; then
  echo "install-bundle.sh: $bundle was not built (the plug-in class src/effect/cranzel.cpp is not there yet)" >&2
  exit 1
fi

# Copies bundle $1 into folder $2 under the same name. The copy is made beside the old
# bundle first, so a host scanning meanwhile never sees half a bundle.
install_bundle() {
  local bundle=$1 target_dir=$2 name
  name=$(basename "$bundle")
  mkdir -p "$target_dir"
  staging=$(mktemp -d "$target_dir/.$name.XXXXXX")
  chmod 755 "$staging"
  trap 'rm -rf "$staging"' EXIT
  cp -R "$bundle/." "$staging/"
  rm -rf "${target_dir:?}/$name"
  mv "$staging" "$target_dir/$name"
  trap - EXIT
  echo "Installed $target_dir/$name"
}

install_bundle "$bundle" "$HOME/.vst3"

lv2_bundle=build/release/Cranzel.lv2
if [[ ! -f "$lv2_bundle/Cranzel.so" || ! -f "$lv2_bundle/manifest.ttl" ]]; then
  echo "install-bundle.sh: $lv2_bundle was not built" >&2
  exit 1
fi
install_bundle "$lv2_bundle" "$HOME/.lv2"
