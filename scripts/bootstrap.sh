#!/usr/bin/env bash
# Installs the Debian packages the build, the run command and the tests need.
# Idempotent: does nothing when everything is already there. (Regenerating the
# toolbar pictures with scripts/make-art.py also needs tango-icon-theme; building
# does not.)
set -euo pipefail

PACKAGES=(
  cmake make g++ python3 python3-olefile git
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine32 xvfb x11-utils xdotool imagemagick
  fonts-wine fonts-liberation xclip
  clang libclang-rt-14-dev googletest libbenchmark-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=1
else
  need_i386=0
fi
if [ ${#missing[@]} -eq 0 ] && [ $need_i386 -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if [ $need_i386 -eq 1 ]; then $SUDO dpkg --add-architecture i386; fi
echo "bootstrap: installing ${missing[*]:-i386 architecture}" >&2
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
