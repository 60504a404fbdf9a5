#!/usr/bin/env bash
# The Windows zip: the build tree's Cranzel.vst3 and CLAP Cranzel folders file for
# file, README.txt and LICENSE.txt beside them; the VST 3 module stripped, with a debug
# link to the debug file in debug/, which holds the debug information; the modules
# still exporting their entry points (the CLAP module stripped too, exporting clap_entry).
#   tests/package/check_windows_zip.sh <windows build tree> <package folder>
set -euo pipefail
tree=$1
folder=$2
source "$tree/package.env"
name=$CRANZEL_PRODUCT_NAME-$CRANZEL_VERSION-windows-x64
zip=$folder/$name.zip
objdump=${CRANZEL_OBJCOPY%objcopy}objdump
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

expected=$( (cd "$tree" && find Cranzel.vst3 Cranzel -type f; echo README.txt; echo LICENSE.txt) | LC_ALL=C sort)
listed=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
[[ "$listed" == "$expected" ]] || fail "the zip's files differ from the bundle's:
$(diff <(echo "$expected") <(echo "$listed") || true)"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$zip" -d "$scratch"
module=Cranzel.vst3/Contents/x86_64-win/Cranzel.vst3
sections=$("$objdump" -h "$scratch/$module")
grep -q '\.gnu_debuglink' <<<"$sections" || fail "$module has no debug link"
! grep -q '\.debug_info' <<<"$sections" || fail "$module is not stripped"
debug=$folder/debug/$name/$module.debug
if [[ -f "$debug" ]]; then
  "$objdump" -h "$debug" | grep -q '\.debug_info' || fail "$debug holds no debug information"
  "$CRANZEL_OBJCOPY" --dump-section .gnu_debuglink="$scratch/link" "$scratch/$module" "$scratch/module-copy"
  link=$(tr -d '\0' <"$scratch/link" | head -c 64)
  [[ "$link" == "Cranzel.vst3.debug"* ]] || fail "the debug link names '$link'"
else
  fail "no debug file $debug"
fi
exports=$("$objdump" -p "$scratch/$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/{//!p}' | grep -o '[A-Za-z_]*$' | LC_ALL=C sort | tr '\n' ' ')
[[ "$exports" == "ExitDll GetPluginFactory InitDll " ]] || fail "the stripped module exports: $exports"
clap=Cranzel/Cranzel.clap
! "$objdump" -h "$scratch/$clap" | grep -q '\.debug_info' || fail "$clap is not stripped"
[[ -f "$folder/debug/$name/$clap.debug" ]] || fail "no debug file for $clap"
clap_exports=$("$objdump" -p "$scratch/$clap" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/{//!p}' | grep -o '[A-Za-z_]*$' | tr '\n' ' ')
[[ "$clap_exports" == "clap_entry " ]] || fail "the stripped CLAP module exports: $clap_exports"
for text in README.txt LICENSE.txt; do
  [[ $(head -n 1 "$scratch/$text") == *$'\r' ]] || fail "$text has no Windows line ends"
done
exit $failed
