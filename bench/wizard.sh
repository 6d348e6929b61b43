#!/usr/bin/env bash
# Start-up cost of the wizard: process start to the first painted frame of the
# welcome page (Sweepora.exe unstall), against a bare Win32 window that paints
# one GDI+ frame, alternating in one run; also against the same window when it
# initialises COM first. Prints the medians and the peak working sets; the
# last line is "wizard ratio=<wizard / bare> ...". 31 rounds by default
# (POMERIX_BENCH_ROUNDS): single start-up times here are spread widely, and
# fewer rounds let the medians move by a tenth or more between runs.
# Then the wizard alone once more with the display at 150 % (LogPixels 144 in
# the prefix, set back to 96 after; POMERIX_BENCH_ROUNDS_150 rounds, 11 by
# default): "wizard_150_median_ms" on the last line, not part of the ratio.
# Expects the Wine environment of scripts/bench.sh (prefix and display).
set -euo pipefail
BUILD="${POMERIX_BUILD_DIR:-build}"
harness="$BUILD/bench/wizard/wizard_first_frame_bench.exe"
bare="$BUILD/bench/wizard/wizard_bare_window.exe"
sweepora="$BUILD/dist/Sweepora.exe"
for f in "$harness" "$bare" "$sweepora"; do
  [ -f "$f" ] || { echo "wizard bench: missing $f (build first)" >&2; exit 1; }
done
win() { winepath -w "$1" 2>/dev/null; }
# Both windows are probed at the wizard's start button, where the bare window
# is just as blue.
out="$(wine "$harness" "${POMERIX_BENCH_ROUNDS:-31}" \
  wizard Trellune 493 373 "\"$(win "$sweepora")\" unstall" \
  bare_com BenchBareWindow 493 373 "\"$(win "$bare")\" com" \
  bare BenchBareWindow 493 373 "\"$(win "$bare")\"" 2>&1 | tr -d '\r')"
printf '%s\n' "$out"
wizard_line="$(printf '%s\n' "$out" | grep '^wizard ')"
bare_line="$(printf '%s\n' "$out" | grep '^bare ')"
bare_com_line="$(printf '%s\n' "$out" | grep '^bare_com ')"
ratio="$(printf '%s\n' "$out" | sed -n 's/^ratio=//p')"
field() { printf '%s\n' "$1" | sed -n "s/.*$2=\([0-9.]*\).*/\1/p"; }
# At 150 %: the start button's centre is scaled with the window.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
trap 'set_dpi 96' EXIT
set_dpi 144
out_150="$(wine "$harness" "${POMERIX_BENCH_ROUNDS_150:-11}" \
  wizard Trellune 740 560 "\"$(win "$sweepora")\" unstall" 2>&1 | tr -d '\r')"
set_dpi 96
printf '150%%: %s\n' "$(printf '%s\n' "$out_150" | grep '^wizard ')"
wizard_150="$(field "$(printf '%s\n' "$out_150" | grep '^wizard ')" median_ms)"
# Also against the bare window that initialises COM first, as the wizard must.
ratio_com="$(awk -v w="$(field "$wizard_line" median_ms)" -v b="$(field "$bare_com_line" median_ms)" \
  'BEGIN { printf "%.3f", (b > 0 ? w / b : 0) }')"
echo "wizard ratio=$ratio ratio_vs_com_baseline=$ratio_com" \
     "wizard_median_ms=$(field "$wizard_line" median_ms)" \
     "bare_median_ms=$(field "$bare_line" median_ms)" \
     "bare_com_median_ms=$(field "$bare_com_line" median_ms)" \
     "wizard_peak_kib=$(field "$wizard_line" peak_kib) bare_peak_kib=$(field "$bare_line" peak_kib)" \
     "wizard_150_median_ms=$wizard_150"
