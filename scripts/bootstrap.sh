#!/usr/bin/env bash
# Installs everything Cranzel needs to build and test, when it is missing.
# Idempotent and quick when all is present: Debian packages are only handed to
# apt-get when dpkg does not already list them, and npm ci only runs when the
# lock file changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # toolchain and test libraries
  cmake g++ make pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # VST 3 SDK (the SDK subset inside Debian's JUCE sources)
  juce-modules-source-data
  # JSON, audio files, X11 and the web view engine of the editor helper
  nlohmann-json3-dev libsndfile1-dev libx11-dev libwebkit2gtk-4.1-dev
  # windowed and browser tests (xrdb sets each test server's desktop DPI)
  xvfb xauth x11-utils x11-xserver-utils libxtst-dev zlib1g-dev chromium
  # a decimal-comma locale, to prove number texts ignore the host's locale
  locales-all
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [[ "$status" == ii* ]] || missing+=("$p")
done

# Node.js and npm may come from elsewhere than Debian (nodesource's nodejs bundles
# npm and conflicts with Debian's npm package): what counts is that both commands run.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
  echo "bootstrap: installing ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node packages for the page tests (playwright-core drives Debian's chromium).
if [[ -f package-lock.json ]]; then
  stamp=node_modules/.cranzel-lock
  if ! cmp -s package-lock.json "$stamp" 2>/dev/null; then
    echo "bootstrap: npm ci"
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json "$stamp"
  fi
fi
