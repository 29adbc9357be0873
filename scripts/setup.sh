#!/usr/bin/env bash
# Prepares a fresh Debian machine (as root): the cross compilers, CMake,
# GoogleTest, zlib for MinGW, Wine, Xvfb with a compositing manager, Python
# and the archivers the zip tests compare against, openssl for the HTTPS tests'
# certificates and the PNG tools the image tests compare against, then the
# project's Wine prefix.
# Running it again only checks and returns.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

packages=(
  cmake make python3
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64-x86-64
  libz-mingw-w64-dev googletest
  wine64 wine xvfb xauth xcompmgr
  zip unzip 7zip libarchive-tools
  openssl fonts-roboto-unhinted
  libpng-dev libpng-tools netpbm imagemagick
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: creating the Wine prefix in $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$VX_WINE" wineboot -i >"$VX_BUILD/wineboot.log" 2>&1 || true
  "$VX_WINESERVER" -w
  [ -f "$WINEPREFIX/system.reg" ] || { echo "setup: wineboot failed, see $VX_BUILD/wineboot.log"; exit 1; }
fi
