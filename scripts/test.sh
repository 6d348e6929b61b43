#!/usr/bin/env bash
# All set-up, the build and the whole suite under Wine; ends with ctest's summary.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/build.sh
# The release build too: the tests of label release look at what it ships.
bash scripts/build.sh --release

# Throwaway prefixes for this run, their wineservers kept alive until the end:
# the 32-bit one, and the 64-bit Windows 10 one that the tests of label win64
# make on first use.
export POMERIX_WINEPREFIX="$ROOT/build/wine-prefix"
WIN64_PREFIX="$ROOT/build/wine-prefix-win64"
for prefix in "$POMERIX_WINEPREFIX" "$WIN64_PREFIX"; do
  # A session left by an earlier run by hand would outlive its prefix.
  [ ! -d "$prefix" ] || WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
done
# shellcheck source=../tests/wine/wine-env.sh
. tests/wine/wine-env.sh
had_display="${DISPLAY:-}"
pomerix_ensure_prefix
pomerix_ensure_display
pomerix_ensure_session
cleanup() {
  wineserver -k 2>/dev/null || true
  [ ! -d "$WIN64_PREFIX" ] || WINEPREFIX="$WIN64_PREFIX" wineserver -k 2>/dev/null || true
  [ -n "$had_display" ] || pomerix_stop_display
}
trap cleanup EXIT

ctest --preset default "$@"
