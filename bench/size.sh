#!/usr/bin/env bash
# Stripped sizes of the three deliverables in the installation folder:
# Sweepora.exe against its 3 MiB budget, Pomerix.exe and Coffrel.dll against
# 400 KiB each. The last line is "size ratio=<Sweepora bytes / 3 MiB>" with
# every size in bytes.
set -euo pipefail
BUILD="${POMERIX_BUILD_DIR:-build}"
dist="$BUILD/dist"
strip_tool="$(command -v i686-w64-mingw32-strip || true)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
declare -A size
for file in Sweepora.exe Pomerix.exe Coffrel.dll; do
  [ -f "$dist/$file" ] || { echo "size bench: missing $dist/$file (build first)" >&2; exit 1; }
  cp "$dist/$file" "$work/$file"
  # The build strips already; stripping a copy again makes sure of it. It also
  # drops the Authenticode signature (a few KiB), so the sizes are the code's.
  [ -n "$strip_tool" ] && "$strip_tool" --strip-all "$work/$file"
  size[$file]=$(stat -c %s "$work/$file")
done
budget_sweepora=$((3 * 1024 * 1024))
budget_small=$((400 * 1024))
for file in Sweepora.exe Pomerix.exe Coffrel.dll; do
  budget=$budget_small
  [ "$file" = Sweepora.exe ] && budget=$budget_sweepora
  verdict=within
  [ "${size[$file]}" -le "$budget" ] || verdict=OVER
  printf '%-13s %9d bytes  budget %9d  %s\n' "$file" "${size[$file]}" "$budget" "$verdict"
done
ratio="$(awk -v s="${size[Sweepora.exe]}" -v b="$budget_sweepora" 'BEGIN { printf "%.3f", s / b }')"
echo "size ratio=$ratio sweepora=${size[Sweepora.exe]} pomerix=${size[Pomerix.exe]} coffrel=${size[Coffrel.dll]}"
