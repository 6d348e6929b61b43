#!/usr/bin/env bash
# Start-up cost of Pomerix.exe. Each round starts, in rotating order:
#   - Pomerix.exe with a trivial main library beside it,
#   - a minimal program that only loads the same library and calls its entry,
#   - the same minimal program initialising COM first (as Pomerix.exe must).
# Prints the median of the per-round time ratios Pomerix / minimal (the figure
# that counts) and Pomerix / minimal-with-COM, and the stripped executable size.
# Expects the Wine environment of scripts/bench.sh (prefix and display).
set -euo pipefail
BUILD="${POMERIX_BUILD_DIR:-build}"
ROUNDS="${POMERIX_BENCH_PAIRS:-21}"
pomerix="$BUILD/dist/Pomerix.exe"
baseline="$BUILD/bench/launcher/launcher_baseline.exe"
baseline_com="$BUILD/bench/launcher/launcher_baseline_com.exe"
library="$BUILD/bench/launcher/trivial_main_library.dll"
for f in "$pomerix" "$baseline" "$baseline_com" "$library"; do
  [ -f "$f" ] || { echo "launcher bench: missing $f (build first)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for d in pomerix baseline baseline_com; do mkdir "$work/$d"; cp "$library" "$work/$d/Framework.dll"; done
cp "$pomerix" "$work/pomerix/Pomerix.exe"
cp "$baseline" "$work/baseline/launcher_baseline.exe"
cp "$baseline_com" "$work/baseline_com/launcher_baseline_com.exe"
programs=("$work/pomerix/Pomerix.exe" "$work/baseline/launcher_baseline.exe"
          "$work/baseline_com/launcher_baseline_com.exe")

# Wall time of one run in microseconds.
run_us() {
  local start end
  start=$(date +%s%N)
  wine "$1" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}

# Warm the prefix and the page cache for all three.
for p in "${programs[@]}"; do run_us "$p" >/dev/null; done

: >"$work/times"
for i in $(seq 1 "$ROUNDS"); do
  declare -A t=()
  for k in 0 1 2; do
    j=$(( (i + k) % 3 ))
    t[$j]=$(run_us "${programs[$j]}")
  done
  echo "${t[0]} ${t[1]} ${t[2]}" >>"$work/times"
done

# The launcher must have found and entered the library without complaint.
if [ -s "$work/pomerix/debug.log" ]; then
  echo "launcher bench: Pomerix.exe logged errors:" >&2
  cat "$work/pomerix/debug.log" >&2
  exit 1
fi

cp "$pomerix" "$work/stripped.exe"
if command -v i686-w64-mingw32-strip >/dev/null; then i686-w64-mingw32-strip "$work/stripped.exe"; fi
size_bytes=$(stat -c %s "$work/stripped.exe")

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio=$(awk '{ printf "%.6f\n", $1 / $2 }' "$work/times" | median)
ratio_com=$(awk '{ printf "%.6f\n", $1 / $3 }' "$work/times" | median)
pomerix_ms=$(awk '{ print $1 / 1000 }' "$work/times" | median)
baseline_ms=$(awk '{ print $2 / 1000 }' "$work/times" | median)
baseline_com_ms=$(awk '{ print $3 / 1000 }' "$work/times" | median)
size_kib=$(awk -v b="$size_bytes" 'BEGIN { printf "%.1f", b / 1024 }')

printf 'rounds=%s median ms: pomerix=%s baseline=%s baseline_with_com=%s\n' \
  "$ROUNDS" "$pomerix_ms" "$baseline_ms" "$baseline_com_ms"
printf 'launcher ratio=%.3f ratio_vs_com_baseline=%.3f pomerix_ms=%s baseline_ms=%s pairs=%s stripped_kib=%.1f goal_ratio=1.05 goal_kib=400\n' \
  "$ratio" "$ratio_com" "$pomerix_ms" "$baseline_ms" "$ROUNDS" "$size_kib"
