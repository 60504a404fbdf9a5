#!/usr/bin/env bash
# Packages a Linux release build tree for musicians:
#   Cranzel-<version>-linux-x86_64.tar.gz  the VST 3 and LV2 bundles, the CLAP folder,
#                                          cranzel-render and install.sh (with the LV2
#                                          description for --window-ui)
#   cranzel_<version>_amd64.deb            the bundles in /usr/lib/vst3 and /usr/lib/lv2, the
#                                          CLAP folder in /usr/lib/clap, cranzel-render in
#                                          /usr/bin with its manual page
#   debug/Cranzel-<version>-linux-x86_64/  the debug files of every stripped binary, laid
#                                          out as the binaries are in the archive
#   packaging/linux-packages.sh <release build tree> <output folder>
# The same tree gives the same bytes (SOURCE_DATE_EPOCH, else the last commit's time).
source "$(dirname "$0")/package-lib.sh"

(($# == 2)) || die "usage: linux-packages.sh <release build tree> <output folder>"
begin_packaging linux "$1" "$2" linux-x86_64 \
  Cranzel.vst3/Contents/x86_64-linux/Cranzel.so Cranzel.lv2/Cranzel.so Cranzel.lv2/manifest.ttl Cranzel/Cranzel.clap \
  cranzel-render

# The archive's folder: the build's bundles and render tool, stripped.
archive=$stage/$name
mkdir -p "$archive"
cp -R "$tree/Cranzel.vst3" "$tree/Cranzel.lv2" "$tree/Cranzel" "$tree/lv2-window-ui" "$tree/cranzel-render" "$archive/"
while IFS= read -r -d '' binary; do
  relative=${binary#"$archive/"}
  strip_binary "$binary" "$out/debug/$name/$relative.debug"
done < <(find "$archive" -type f \( -name '*.so' -o -name '*.clap' -o -name cranzel-webview -o -name cranzel-render \) -print0)
cp "$packaging_dir/linux/install.sh" "$archive/install.sh"
cp "$packaging_dir/linux/README.txt" "$archive/README.txt"
cp "$CRANZEL_SOURCE_DIR/LICENSE" "$archive/LICENSE.txt"
normalize_tree "$archive" "$SOURCE_DATE_EPOCH"
normalize_tree "$out/debug/$name" "$SOURCE_DATE_EPOCH"
tar_gz "$stage" "$name" "$out/$name.tar.gz"

# The Debian package, from the same stripped files. cranzel-render finds the bundle
# beside its own file: it lives in /usr/lib/cranzel beside links to the VST 3 bundle
# and the CLAP folder,
# and /usr/bin holds a link to it.
root=$stage/deb
doc=$root/usr/share/doc/cranzel
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/lib/vst3" "$root/usr/lib/lv2" "$root/usr/lib/clap" \
  "$root/usr/lib/cranzel" "$root/usr/share/man/man1" "$doc"
cp -R "$archive/Cranzel.vst3" "$root/usr/lib/vst3/"
cp -R "$archive/Cranzel.lv2" "$root/usr/lib/lv2/"
cp -R "$archive/Cranzel" "$root/usr/lib/clap/"
cp "$archive/cranzel-render" "$root/usr/lib/cranzel/"
ln -s ../vst3/Cranzel.vst3 "$root/usr/lib/cranzel/Cranzel.vst3"
ln -s ../clap/Cranzel "$root/usr/lib/cranzel/Cranzel"
ln -s ../lib/cranzel/cranzel-render "$root/usr/bin/cranzel-render"
gzip -9 -n <"$packaging_dir/debian/cranzel-render.1" >"$root/usr/share/man/man1/cranzel-render.1.gz"
sed "s/@VENDOR@/$CRANZEL_VENDOR/; s/@YEAR@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)/" \
  "$packaging_dir/debian/copyright.in" >"$doc/copyright"
sed "s/@VERSION@/$version/; s/@CONTACT@/$CRANZEL_PACKAGE_CONTACT/; s/@DATE@/$(date -u -R -d "@$SOURCE_DATE_EPOCH")/" \
  "$packaging_dir/debian/changelog.in" | gzip -9 -n >"$doc/changelog.gz"

# Depends: what dpkg-shlibdeps finds the ELF files need, from the libraries' own
# packages (it reads debian/control of the folder it runs in).
shlibs=$stage/shlibs
mkdir -p "$shlibs/debian"
printf 'Source: cranzel\n\nPackage: cranzel\nArchitecture: amd64\n' >"$shlibs/debian/control"
mapfile -t elf_files < <(cd "$root" && find usr -type f \( -name '*.so' -o -name '*.clap' -o -name cranzel-webview -o -name cranzel-render \) |
  LC_ALL=C sort)
depends=$(cd "$shlibs" && dpkg-shlibdeps -O "${elf_files[@]/#/$root/}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[[ -n "$depends" ]] || die "dpkg-shlibdeps found no dependencies"

normalize_tree "$root" "$SOURCE_DATE_EPOCH"
installed_size=$(du -sk --apparent-size "$root/usr" | cut -f1)
sed "s/@VERSION@/$version/; s/@CONTACT@/$CRANZEL_PACKAGE_CONTACT/; s/@DEPENDS@/$depends/; s/@SIZE@/$installed_size/" \
  "$packaging_dir/debian/control.in" >"$root/DEBIAN/control"
(cd "$root" && find usr -type f -printf '%P\n' | LC_ALL=C sort | sed 's|^|usr/|' | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
touch -d "@$SOURCE_DATE_EPOCH" "$root/DEBIAN" "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
dpkg-deb --root-owner-group -Zxz --build "$root" "$out/cranzel_${version}_amd64.deb" >/dev/null
echo "$out/$name.tar.gz"
echo "$out/cranzel_${version}_amd64.deb"
