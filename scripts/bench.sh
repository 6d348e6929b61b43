#!/usr/bin/env bash
# Runs one benchmark by name: scripts/bench.sh NAME. Each benchmark is a script
# bench/NAME.sh; its last line is "NAME ratio=VALUE" followed by other figures.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
name="${1:-}"
if [ -z "$name" ] || [ ! -f "bench/$name.sh" ]; then
  echo "usage: scripts/bench.sh NAME   (one of: $(ls bench/*.sh 2>/dev/null | xargs -n1 basename 2>/dev/null | sed 's/\.sh$//' | tr '\n' ' '))" >&2
  exit 2
fi
shift
bash scripts/build.sh >/dev/null
export POMERIX_WINEPREFIX="$ROOT/build/bench-prefix"
# shellcheck source=../tests/wine/wine-env.sh
. tests/wine/wine-env.sh
had_display="${DISPLAY:-}"
pomerix_ensure_prefix
pomerix_ensure_display
pomerix_ensure_session
trap 'wineserver -k 2>/dev/null || true; [ -n "$had_display" ] || pomerix_stop_display' EXIT
bash "bench/$name.sh" "$@"
