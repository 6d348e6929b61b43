#!/usr/bin/env bash
# Installs the host packages the build and the tests need: the i686 MinGW-w64
# toolchain, CMake, 32-bit Wine and the 64-bit Wine beside it (the tests' 64-bit
# Windows prefix), osslsigncode for the signatures, Xvfb, xdotool, ImageMagick,
# the CJK font and the source packages the dependency recipe cross-builds;
# and, from the npm registry, the validator of the bill of materials that the
# tests of label release run. Idempotent; no prompts.
set -euo pipefail

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

PACKAGES=(
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  mingw-w64-i686-dev cmake ninja-build make perl python3 pkg-config dpkg-dev
  wine wine32:i386 wine64 osslsigncode xvfb xdotool x11-utils imagemagick fonts-wqy-microhei
  googletest zip unzip openssl xauth nodejs
)

missing() {
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

# A source entry for the same archive the machine already uses (its first entry,
# the main archive: the security mirror serves no sources here), so that
# `apt-get source` can fetch Debian's own sources of the dependencies.
SRC_LIST=/etc/apt/sources.list.d/pomerix-deb-src.sources
ensure_deb_src() {
  [ -f "$SRC_LIST" ] && return 1
  local f=/etc/apt/sources.list.d/debian.sources uris suites comps keyring
  if [ -f "$f" ]; then
    uris=$(awk -F': ' '/^URIs:/{print $2; exit}' "$f")
    suites=$(awk -F': ' '/^Suites:/{print $2; exit}' "$f")
    comps=$(awk -F': ' '/^Components:/{print $2; exit}' "$f")
    keyring=$(awk -F': ' '/^Signed-By:/{print $2; exit}' "$f")
  else
    read -r _ uris suites comps < <(grep -m1 '^deb ' /etc/apt/sources.list)
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  fi
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\nSigned-By: %s\n' \
    "$uris" "$suites" "${comps:-main}" "$keyring" | $SUDO tee "$SRC_LIST" >/dev/null
  return 0
}

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_update=1
fi
ensure_deb_src && need_update=1
if [ -n "$(missing)" ] || [ "$need_update" -eq 1 ] || [ ! -d /var/lib/apt/lists ] || \
   [ -z "$(ls /var/lib/apt/lists 2>/dev/null | grep -i '_Sources' || true)" ]; then
  echo "setup: installing host packages: $(missing | tr '\n' ' ')"
  $SUDO apt-get update -q
  # shellcheck disable=SC2046
  [ -z "$(missing)" ] || $SUDO apt-get install -y -q --no-install-recommends $(missing)
fi
echo "setup: host packages present"

# The CycloneDX library with its schemas and validator, and the SPDX expression
# parser, at the versions its package-lock.json pins, in its own folder.
VALIDATOR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/release/sbom_validator"
if [ ! -f "$VALIDATOR/node_modules/.package-lock.json" ] ||
   [ "$VALIDATOR/package-lock.json" -nt "$VALIDATOR/node_modules/.package-lock.json" ]; then
  command -v npm >/dev/null || $SUDO apt-get install -y -q --no-install-recommends npm
  echo "setup: installing the bill of materials' validator from npm"
  (cd "$VALIDATOR" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
echo "setup: bill of materials validator present"
