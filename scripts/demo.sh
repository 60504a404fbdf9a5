#!/usr/bin/env bash
# The main job: installs what is missing, builds everything and renders audio
# through the plug-in as a host would, with cranzel-render loading the built bundle.
#   scripts/demo.sh                      renders the generated demo to build/demo/cranzel-demo.wav
#   scripts/demo.sh [render options]     e.g. scripts/demo.sh song.wav --set "Gate Rate=25" --set Mix=80
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh
scripts/build.sh release

render=(build/release/cranzel-render --bundle build/release/Cranzel.vst3)
if (($# == 0)); then
  mkdir -p build/demo
  exec "${render[@]}" -o build/demo/cranzel-demo.wav
fi
exec "${render[@]}" "$@"
