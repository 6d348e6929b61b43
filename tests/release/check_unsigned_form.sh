#!/usr/bin/env bash
# A signed deliverable with its signature taken off is, byte for byte, the file
# the link made: what lets anyone compare a published, signed file with their
# own unsigned build of the same commit (README: Shipping).
#
#   check_unsigned_form.sh OSSLSIGNCODE BUILD_DIR FILE_NAME...
set -euo pipefail
tool=$1 build=$2
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
for name in "$@"; do
  if cmp -s "$build/dist/$name" "$build/unsigned/$name"; then
    echo "FAIL: $name is not signed"; failures=$((failures + 1)); continue
  fi
  "$tool" remove-signature -in "$build/dist/$name" -out "$work/$name" >/dev/null
  if cmp "$work/$name" "$build/unsigned/$name"; then
    echo "same: $name without its signature"
  else
    echo "FAIL: $name without its signature differs from the file as linked"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
