#!/usr/bin/env bash
# Builds what a musician downloads: installs what is missing, builds the release and
# windows flavours (only what the packages hold, when they are not built yet) and
# writes into dist/
#   Cranzel-<version>-windows-x64-setup.exe   Windows installer
#   Cranzel-<version>-windows-x64.zip         Windows bundle to copy by hand
#   cranzel_<version>_amd64.deb               Debian package
#   Cranzel-<version>-linux-x86_64.tar.gz     Linux bundles with install.sh
#   debug/                                    the debug files of the stripped binaries
#   SHA256SUMS                                over all of the above
# Every artefact records the time of the last commit (SOURCE_DATE_EPOCH overrides it).
#
#   scripts/package.sh                       package this checkout into dist/
#   scripts/package.sh --check-reproducible  build the last commit twice, in two fresh
#                                            folders of different names, without ccache,
#                                            and compare every artefact byte for byte
#                                            (in build/reproducible; --keep leaves it)
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
keep=0
for argument in "$@"; do
  case "$argument" in
    --check-reproducible) check=1 ;;
    --keep) keep=1 ;;
    *) echo "usage: scripts/package.sh [--check-reproducible [--keep]]" >&2; exit 2 ;;
  esac
done

# package_checkout <checkout>: its two flavours built and packaged into its dist/.
package_checkout() {
  local checkout=$1
  (
    cd "$checkout"
    scripts/build.sh release Cranzel Cranzel_lv2 cranzel-render
    scripts/build.sh windows Cranzel
    rm -rf dist
    packaging/linux-packages.sh build/release dist
    packaging/windows-packages.sh build/windows dist
    cd dist
    find . -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort | xargs sha256sum >SHA256SUMS
  )
}

scripts/bootstrap.sh

if ((check == 0)); then
  package_checkout "$PWD"
  echo "package.sh: dist/ holds:"
  sed 's/^/  /' dist/SHA256SUMS
  exit 0
fi

# The same commit in two folders whose paths differ in name and depth, each with its
# own copy of the WebView2 SDK the bootstrap restored (inside the checkout, as in a
# plain one).
git diff --quiet HEAD || echo "package.sh: uncommitted changes are not part of the check" >&2
commit=$(git rev-parse --short HEAD)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export CCACHE_DISABLE=1
work=$PWD/build/reproducible
rm -rf "$work"
first=$work/first/cranzel
second=$work/second-checkout/nested/cranzel
for checkout in "$first" "$second"; do
  mkdir -p "$checkout/build"
  git archive HEAD | tar -x -C "$checkout"
  cp -R build/nuget "$checkout/build/nuget"
  echo "=== package.sh: building $commit in $checkout"
  package_checkout "$checkout"
done

echo "=== package.sh: comparing the artefacts of $commit"
status=0
while IFS= read -r -d '' file; do
  relative=${file#"$first/dist/"}
  if cmp -s "$file" "$second/dist/$relative"; then
    echo "  same       $relative"
  else
    echo "  DIFFERENT  $relative"
    status=1
  fi
done < <(find "$first/dist" -type f -print0 | LC_ALL=C sort -z)
if ! diff <(cd "$first/dist" && find . | LC_ALL=C sort) <(cd "$second/dist" && find . | LC_ALL=C sort) >/dev/null; then
  echo "  the two dist/ folders hold different files"
  status=1
fi
((keep)) || rm -rf "$work"
if ((status == 0)); then
  echo "package.sh: $commit is reproducible: both builds gave the same bytes"
else
  echo "package.sh: $commit is NOT reproducible (--keep leaves both builds in $work)" >&2
fi
exit $status
