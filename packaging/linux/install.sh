#!/bin/sh
# Installs the Cranzel plug-ins of this folder where Linux hosts look for them, or
# removes them again:
#   ./install.sh               Cranzel.vst3 into ~/.vst3, Cranzel.lv2 into ~/.lv2, the
#                              CLAP folder Cranzel (Cranzel.clap) into ~/.clap
#   ./install.sh --system      into /usr/local/lib/vst3, /usr/local/lib/lv2 and
#                              /usr/local/lib/clap (as root)
#   ./install.sh --uninstall   removes what the same command installed (add --system
#                              for the system-wide copies), and the folders it made
#   --bundles DIR              takes the bundles from DIR instead of this folder
#   --window-ui                the LV2 plug-in offers hosts only its editor in a window
#                              of its own (for hosts that show no embedded editor, as
#                              Debian's Audacity; a copy in ~/.lv2 wins over /usr/lib/lv2)
# DESTDIR, when set, is put before every folder installed into (for packagers).
# Each bundle replaces an earlier copy; the copy is made beside it first, so a host
# scanning meanwhile never sees half a bundle.
set -eu

# What is installed is for every user's host, whatever umask the caller (or sudo)
# brought along: the folders made here are 0755 too.
umask 022
# Put in a bundle installed into a folder this script made, so that --uninstall
# removes only folders it made. It lives in the bundle, not beside it: hosts take
# every entry of their plug-in folders for a plug-in, and complain of one that is not.
made_mark=.install-made-the-folder-above
# The temporary copy being made, removed however the script ends.
staging=
remove_staging() {
  [ -z "$staging" ] || rm -rf "$staging"
  staging=
}
trap remove_staging EXIT
trap 'remove_staging; exit 129' HUP
trap 'remove_staging; exit 130' INT
trap 'remove_staging; exit 143' TERM

here=$(cd "$(dirname "$0")" && pwd)
bundles=$here
system=0
uninstall=0
window_ui=0
while [ $# -gt 0 ]; do
  case "$1" in
    --system) system=1 ;;
    --uninstall) uninstall=1 ;;
    --window-ui) window_ui=1 ;;
    --bundles)
      [ $# -ge 2 ] || { echo "install.sh: --bundles needs a folder" >&2; exit 2; }
      bundles=$2
      shift
      ;;
    -h | --help)
      sed -n '2,17s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    *) echo "install.sh: unknown option '$1' (see --help)" >&2; exit 2 ;;
  esac
  shift
done

if [ "$system" -eq 1 ]; then
  vst3_dir=${DESTDIR:-}/usr/local/lib/vst3
  lv2_dir=${DESTDIR:-}/usr/local/lib/lv2
  clap_dir=${DESTDIR:-}/usr/local/lib/clap
else
  [ -n "${HOME:-}" ] || { echo "install.sh: HOME is not set" >&2; exit 1; }
  vst3_dir=${DESTDIR:-}$HOME/.vst3
  lv2_dir=${DESTDIR:-}$HOME/.lv2
  clap_dir=${DESTDIR:-}$HOME/.clap
fi

# remove_leftovers <folder> <name>: temporary copies of the bundle that a run killed
# outright (no trap runs then) left beside it.
remove_leftovers() {
  for leftover in "$1/.$2".??????; do
    if [ -d "$leftover" ]; then rm -rf "$leftover"; fi
  done
}

# install_bundle <bundle> <folder> <file that proves it whole> [<description>]
# <description>, when given, replaces the bundle's cranzel.ttl in the copy.
install_bundle() {
  name=$(basename "$1")
  if [ ! -f "$1/$3" ]; then
    echo "install.sh: $1 is not a complete bundle (no $3)" >&2
    exit 1
  fi
  made=0
  if [ ! -d "$2" ]; then
    mkdir -p "$2"
    made=1
  elif [ -f "$2/$name/$made_mark" ]; then
    made=1 # a copy this script installed into a folder it made
  fi
  remove_leftovers "$2" "$name"
  staging=$(mktemp -d "$2/.$name.XXXXXX")
  cp -R "$1/." "$staging/"
  if [ $# -ge 4 ]; then cp "$4" "$staging/cranzel.ttl"; fi
  if [ "$made" -eq 1 ]; then : >"$staging/$made_mark"; fi
  # The archive's modes, whatever umask unpacked it: folders and programs 0755,
  # every other file 0644.
  find "$staging" -type d -exec chmod 755 {} +
  find "$staging" -type f \( -perm -100 -o -perm -010 -o -perm -001 \) -exec chmod 755 {} +
  find "$staging" -type f ! -perm -100 ! -perm -010 ! -perm -001 -exec chmod 644 {} +
  rm -rf "${2:?}/$name"
  mv "$staging" "$2/$name"
  staging=
  echo "Installed $2/$name"
}

# remove_bundle <folder> <name>: the bundle, then the folder if this script made it
# and nothing else is in it.
remove_bundle() {
  remove_leftovers "$1" "$2"
  made=0
  if [ -f "$1/$2/$made_mark" ]; then made=1; fi
  if [ -e "$1/$2" ]; then
    rm -rf "${1:?}/$2"
    echo "Removed $1/$2"
  fi
  if [ "$made" -eq 1 ]; then rmdir "$1" 2>/dev/null || true; fi
}

if [ "$uninstall" -eq 1 ]; then
  remove_bundle "$vst3_dir" Cranzel.vst3
  remove_bundle "$lv2_dir" Cranzel.lv2
  remove_bundle "$clap_dir" Cranzel
else
  # Checked before anything is copied: an install does all of its bundles or none.
  set -- "$bundles/Cranzel.lv2" "$lv2_dir" manifest.ttl
  if [ "$window_ui" -eq 1 ]; then
    window_only=$bundles/lv2-window-ui/cranzel.ttl
    if [ ! -f "$window_only" ]; then
      echo "install.sh: $window_only is missing (it comes with the archive)" >&2
      exit 1
    fi
    set -- "$@" "$window_only"
  fi
  install_bundle "$bundles/Cranzel.vst3" "$vst3_dir" Contents/x86_64-linux/Cranzel.so
  install_bundle "$@"
  install_bundle "$bundles/Cranzel" "$clap_dir" Cranzel.clap
fi
