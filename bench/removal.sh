#!/usr/bin/env bash
# Benchmark of RemoveFolderTree: removes trees of 20,000 files of 100 bytes in
# 400 folders with it, with a minimal FindFirstFileExW/DeleteFileW/
# RemoveDirectoryW loop and with "cmd /c rd /s /q", in one run and one prefix.
# Goal: ratio (ours/loop, medians) <= 1.5 and rd_speedup (rd/ours) >= 5.
# Run through scripts/bench.sh removal, which sets up the prefix and display.
# Last line: removal ratio=<vs loop> rd_speedup=<rd/ours> ...
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${POMERIX_BUILD_DIR:-build}"
case "$BUILD_DIR" in /*) ;; *) BUILD_DIR="$ROOT/$BUILD_DIR" ;; esac
exe="$BUILD_DIR/bench/removal/removal_bench.exe"
if [ ! -f "$exe" ]; then
  echo "removal: $exe is missing; build the target removal_bench" >&2
  exit 1
fi
# shellcheck source=../tests/wine/wine-env.sh
. "$ROOT/tests/wine/wine-env.sh"
pomerix_ensure_prefix
pomerix_ensure_display
# A throwaway folder on the prefix's own drive.
work='C:\removal-bench'
rm -rf "$WINEPREFIX/drive_c/removal-bench"
wine "$exe" "$work" "${REMOVAL_BENCH_FILES:-20000}" "${REMOVAL_BENCH_FOLDERS:-400}" \
  "${REMOVAL_BENCH_ROUNDS:-3}" | tr -d '\r'
rm -rf "$WINEPREFIX/drive_c/removal-bench"
