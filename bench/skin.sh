#!/usr/bin/env bash
# Loading cost of the wizard skin. One process times, round by round, the
# whole load (decipher the skin resource, open the archive, read "res.xml",
# parse every layout and build every page's control tree) against only copying
# the resource bytes, and prints the median of each and their ratio.
# Expects the Wine environment of scripts/bench.sh (prefix and display).
set -euo pipefail
BUILD="${POMERIX_BUILD_DIR:-build}"
program="$BUILD/bench/skin/skin_bench.exe"
[ -f "$program" ] || { echo "skin bench: missing $program (build first)" >&2; exit 1; }
out="$(wine "$program" "${POMERIX_BENCH_ROUNDS:-41}" 2>/dev/null | tr -d '\r')"
printf '%s\n' "$out" | sed '$d'
printf '%s\n' "$out" | tail -n1
