#!/usr/bin/env bash
# Builds the release flavour and installs the plug-ins where Linux hosts look for the
# user's plug-ins: Cranzel.vst3 into ~/.vst3, Cranzel.lv2 into ~/.lv2 and the CLAP
# folder Cranzel (Cranzel.clap) into ~/.clap, each
# replacing an earlier copy, with the install steps of the Linux tarball's install.sh
# (packaging/linux/install.sh; --uninstall removes them again, --window-ui gives the LV2
# plug-in only its editor in a window of its own, for hosts that cannot embed).
#   scripts/install-bundle.sh [--uninstall | --window-ui]
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ "${1:-}" == --uninstall ]]; then
  exec packaging/linux/install.sh --uninstall
fi
options=()
if [[ "${1:-}" == --window-ui ]]; then
  options+=(--window-ui)
  shift
fi
(($# == 0)) || { echo "usage: scripts/install-bundle.sh [--uninstall | --window-ui]" >&2; exit 2; }

scripts/build.sh release
exec packaging/linux/install.sh --bundles build/release "${options[@]}"
