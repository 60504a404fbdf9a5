#!/usr/bin/env bash
# Installs everything Cranzel needs to build and test, when it is missing.
# Idempotent and quick when all is present: Debian packages are only handed to
# apt-get when dpkg does not already list them, and npm ci only runs when the
# lock file changed since the last install.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # toolchain and test libraries; ccache, which scripts/build.sh uses when it is there
  cmake g++ make pkg-config git ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the code style check (scripts/check-format.sh)
  clang-format
  # VST 3 SDK (the SDK subset inside Debian's JUCE sources)
  juce-modules-source-data
  # JSON, audio files, X11 (Xlib, and XCB for the plug-in's own notices) and the web
  # view engine of the editor helper
  nlohmann-json3-dev libsndfile1-dev libx11-dev libxcb1-dev libwebkit2gtk-4.1-dev
  # windowed and browser tests (xrdb sets each test server's desktop DPI)
  xvfb xauth x11-utils x11-xserver-utils libxtst-dev zlib1g-dev chromium
  # a decimal-comma locale, to prove number texts ignore the host's locale
  locales-all
  # the libFuzzer targets: clang with its fuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # the LV2 build and its tests: headers and schemas, lilv and its lv2apply, the
  # Turtle validator, jalv for the UI and a JACK server for jalv to run on
  lv2-dev liblilv-dev lilv-utils sordi serdi jalv jackd2
  # the Windows build: mingw-w64 (POSIX threads) and Wine to run its programs and
  # tests, started without address randomisation by util-linux's setarch
  g++-mingw-w64-x86-64-posix wine64 util-linux
  # the packages (scripts/package.sh) and their tests: NSIS for the Windows installer,
  # zip, the Debian package tools and lintian, the manual page viewer; the installer is
  # a 32-bit program, which Wine runs with its 32-bit side beside wine64
  nsis zip unzip dpkg-dev lintian man-db wine32:i386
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
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "bootstrap: adding the i386 architecture (for the 32-bit side of Wine)"
    "${sudo[@]}" dpkg --add-architecture i386
  fi
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A Wine prefix made while Wine had no 32-bit side has none (no syswow64) and cannot
# run the installer: the windows build's prefix is then made afresh on its next use.
prefix=build/windows/wine-prefix
if [[ -f "$prefix/system.reg" && ! -d "$prefix/drive_c/windows/syswow64" ]]; then
  echo "bootstrap: $prefix has no 32-bit side; it is made afresh on its next use"
  [[ -x build/windows/wine-run ]] && build/windows/wine-run --stop >/dev/null 2>&1 || true
  rm -rf "$prefix"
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

# The CLAP headers: no registry carries them as a package of their own, but Debian's
# qtractor source package bundles them. apt fetches that source with a sources list
# and state folder of its own in build/clap-sdk-fetch (the machine's package sources
# stay as they are); the archive must have the pinned hash, and only the headers and
# their licence are unpacked, into build/clap-sdk (cmake/ClapSdkSource.txt: version,
# source package, archive and hash, folder inside it). -DCLAP_SDK_ROOT points the
# build at another copy.
clap_root=build/clap-sdk
{ read -r clap_version; read -r clap_source; read -r clap_archive clap_sha256; read -r clap_folder; } \
  <cmake/ClapSdkSource.txt
# True when the folder $1 holds the headers of version $clap_version and their licence.
clap_headers_in() {
  local major minor revision
  IFS=. read -r major minor revision <<<"$clap_version"
  [[ -f "$1/LICENSE" ]] &&
    grep -qx "#define CLAP_VERSION_MAJOR $major" "$1/include/clap/version.h" 2>/dev/null &&
    grep -qx "#define CLAP_VERSION_MINOR $minor" "$1/include/clap/version.h" &&
    grep -qx "#define CLAP_VERSION_REVISION $revision" "$1/include/clap/version.h"
}
if ! clap_headers_in "$clap_root"; then
  echo "bootstrap: fetching the CLAP $clap_version headers (Debian source package ${clap_source%%=*})"
  fetch=$PWD/build/clap-sdk-fetch
  rm -rf "$fetch"
  mkdir -p "$fetch"/{lists/partial,cache/archives/partial,etc/sources.list.d,source}
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$fetch/etc/sources.list"
  apt_private=(-o "Dir::Etc::SourceList=$fetch/etc/sources.list" -o "Dir::Etc::SourceParts=$fetch/etc/sources.list.d"
               -o "Dir::State::Lists=$fetch/lists" -o "Dir::Cache=$fetch/cache")
  # As root apt downloads as its own unprivileged user, who cannot write here.
  if [[ $(id -u) -eq 0 ]]; then apt_private+=(-o APT::Sandbox::User=root); fi
  apt-get "${apt_private[@]}" -qq update
  (cd "$fetch/source" && apt-get "${apt_private[@]}" -qq source --download-only "$clap_source" >/dev/null)
  echo "$clap_sha256  $fetch/source/$clap_archive" | sha256sum --check --quiet
  rm -rf "$clap_root" "$fetch/unpacked"
  mkdir -p "$fetch/unpacked"
  tar -xzf "$fetch/source/$clap_archive" --no-same-owner -C "$fetch/unpacked" "$clap_folder/include/clap" "$clap_folder/LICENSE"
  clap_headers_in "$fetch/unpacked/$clap_folder" || { echo "bootstrap: $clap_archive holds no CLAP $clap_version" >&2; exit 1; }
  mv "$fetch/unpacked/$clap_folder" "$clap_root"
  rm -rf "$fetch"
fi

# The WebView2 SDK for the Windows build: the NuGet package Microsoft.Web.WebView2 at
# one pinned version, restored into build/nuget by the .NET SDK from a project that
# holds nothing but the package reference.
webview2_version=$(head -n 1 cmake/WebView2Version.txt)
webview2_root=build/nuget/microsoft.web.webview2/$webview2_version
if [[ ! -f "$webview2_root/build/native/include/WebView2.h" ]] && ! command -v dotnet >/dev/null; then
  # Debian does not package the .NET SDK; the build machines carry it. Only the
  # Windows flavour needs it: say so, and leave the Linux builds to go on.
  echo "bootstrap: no .NET SDK (dotnet): the windows flavour cannot restore the WebView2 SDK;" >&2
  echo "bootstrap: install the .NET SDK, or point -DWEBVIEW2_SDK_ROOT at an unpacked Microsoft.Web.WebView2 package" >&2
elif [[ ! -f "$webview2_root/build/native/include/WebView2.h" ]]; then
  echo "bootstrap: restoring Microsoft.Web.WebView2 $webview2_version"
  restore=build/nuget/restore
  mkdir -p "$restore"
  framework="net$(dotnet --version | cut -d. -f1).0"
  cat >"$restore/WebView2Sdk.csproj" <<PROJECT
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup>
    <TargetFramework>$framework</TargetFramework>
  </PropertyGroup>
  <ItemGroup>
    <PackageReference Include="Microsoft.Web.WebView2" Version="[$webview2_version]" />
  </ItemGroup>
</Project>
PROJECT
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 DOTNET_SKIP_FIRST_TIME_EXPERIENCE=1 \
    dotnet restore "$restore/WebView2Sdk.csproj" --packages "$PWD/build/nuget" --verbosity quiet
fi
