#!/usr/bin/env bash
# Packages a Windows build tree for musicians:
#   Cranzel-<version>-windows-x64-setup.exe  the installer (packaging/windows/installer.nsi)
#   Cranzel-<version>-windows-x64.zip        the same Cranzel.vst3 and CLAP Cranzel folders,
#                                            README.txt and LICENSE.txt, for copying by hand
#   debug/Cranzel-<version>-windows-x64/     the modules' debug files, laid out as the
#                                            modules are in the zip
#   packaging/windows-packages.sh <windows build tree> <output folder>
# The same tree gives the same bytes (SOURCE_DATE_EPOCH, else the last commit's time).
source "$(dirname "$0")/package-lib.sh"

(($# == 2)) || die "usage: windows-packages.sh <windows build tree> <output folder>"
module=Cranzel.vst3/Contents/x86_64-win/Cranzel.vst3
clap_module=Cranzel/Cranzel.clap
begin_packaging windows "$1" "$2" windows-x64 \
  "$module" Cranzel.vst3/Contents/x86_64-win/WebView2Loader.dll Cranzel.vst3/Contents/Resources/moduleinfo.json \
  "$clap_module" Cranzel/WebView2Loader.dll

# What both packages hold: the bundle and the CLAP folder with their modules stripped
# (the WebView2 loader is Microsoft's signed file and stays as it is), the README and
# the licence.
contents=$stage/$name
mkdir -p "$contents"
cp -R "$tree/Cranzel.vst3" "$tree/Cranzel" "$contents/"
strip_binary "$contents/$module" "$out/debug/$name/$module.debug"
strip_binary "$contents/$clap_module" "$out/debug/$name/$clap_module.debug"
to_crlf "$packaging_dir/windows/README.txt" "$contents/README.txt"
to_crlf "$CRANZEL_SOURCE_DIR/LICENSE" "$contents/LICENSE.txt"
normalize_tree "$contents" "$SOURCE_DATE_EPOCH"
normalize_tree "$out/debug/$name" "$SOURCE_DATE_EPOCH"

zip_folder "$contents" "$out/$name.zip"
"$packaging_dir/windows/make-installer.sh" "$tree" "$contents" "$version" "$out/$name-setup.exe"
echo "$out/$name-setup.exe"
echo "$out/$name.zip"
