#!/usr/bin/env bash
# Builds the Windows installer (installer.nsi beside this script) with NSIS' makensis:
#   packaging/windows/make-installer.sh <windows build tree> <folder> <version> <installer.exe>
# <folder> holds Cranzel.vst3, the CLAP folder Cranzel and LICENSE.txt (a Windows zip's contents, unpacked,
# serve); the names and the copyright come from the build tree. The installer is the
# same bytes for the same folder: its files are listed in byte order of their names,
# and each keeps its time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../package-lib.sh"

(($# == 4)) || die "usage: make-installer.sh <windows build tree> <folder> <version> <installer.exe>"
read_build_tree "$1" windows
folder=$(realpath "$2")
version=$3
output=$(realpath -m "$4")
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || die "version '$version' is not major.minor.patch"
[[ -f "$folder/Cranzel.vst3/Contents/x86_64-win/Cranzel.vst3" && -f "$folder/Cranzel/Cranzel.clap" &&
  -f "$folder/LICENSE.txt" ]] ||
  die "$folder holds no Cranzel.vst3 with its module, no Cranzel/Cranzel.clap, or no LICENSE.txt"
command -v makensis >/dev/null || die "makensis is missing (scripts/bootstrap.sh installs NSIS)"

# One SetOutPath per folder and one File per file, in byte order of the paths: the
# VST 3 bundle into BUNDLE_DIR, the CLAP folder into CLAP_DIR.
files=$(mktemp)
trap 'rm -f "$files"' EXIT
# list_files <folder inside the stage> <installer's name of its destination>
list_files() {
  (
    cd "$folder"
    find "$1" -type f | LC_ALL=C sort | while IFS= read -r file; do
      dir=$(dirname "$file")
      if [[ "$dir" != "${last_dir:-}" ]]; then
        windows_dir=${dir#"$1"}
        printf 'SetOutPath "${%s}%s"\n' "$2" "${windows_dir//\//\\}"
        last_dir=$dir
      fi
      printf 'File "%s/%s"\n' "$folder" "$file"
    done
  )
}
{
  list_files Cranzel.vst3 BUNDLE_DIR
  list_files Cranzel CLAP_DIR
} >"$files"

mkdir -p "$(dirname "$output")"
makensis -V2 -NOCD -INPUTCHARSET UTF8 \
  "-DVERSION=$version" "-DVERSION_QUAD=$version.0" \
  "-DPRODUCT=$CRANZEL_PRODUCT_NAME" "-DVENDOR=$CRANZEL_VENDOR" "-DCOPYRIGHT=$CRANZEL_COPYRIGHT" \
  "-DSTAGE=$folder" "-DFILES=$files" "-DOUTFILE=$output" \
  "$here/installer.nsi" >/dev/null
