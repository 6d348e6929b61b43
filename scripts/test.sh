#!/usr/bin/env bash
# All set-up, the build and the whole suite under Wine; ends with ctest's summary.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/build.sh

# A throwaway prefix for this run, its wineserver kept alive until the end.
export POMERIX_WINEPREFIX="$ROOT/build/wine-prefix"
rm -rf "$POMERIX_WINEPREFIX"
# shellcheck source=../tests/wine/wine-env.sh
. tests/wine/wine-env.sh
had_display="${DISPLAY:-}"
pomerix_ensure_prefix
pomerix_ensure_display
pomerix_ensure_session
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$had_display" ] || pomerix_stop_display
}
trap cleanup EXIT

ctest --preset default "$@"
