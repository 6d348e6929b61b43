#!/usr/bin/env bash
# Checks the signatures of the installation folder from the outside: every file
# carries a SHA-256 Authenticode signature with the product's name and web
# address that verifies against the build's test code-signing CA, and a copy
# with one byte of its signed content changed no longer verifies.
#   check_signatures.sh DIST_DIR TEST_CA OSSLSIGNCODE PRODUCT_NAME PRODUCT_URL
set -u
dist=$1 ca=$2 tool=$3 name=$4 url=$5
status=0
fail() { echo "FAIL: $*"; status=1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

files=("$dist"/*)
[ -e "${files[0]}" ] || { echo "FAIL: $dist is empty"; exit 1; }
for path in "${files[@]}"; do
  f=$(basename "$path")
  if ! "$tool" verify -CAfile "$ca" -in "$path" >"$work/out" 2>&1; then
    fail "$f does not verify against the test CA:"; sed 's/^/  /' "$work/out"; continue
  fi
  grep -q '^Message digest algorithm *: SHA256' "$work/out" || fail "$f: digest is not SHA-256"
  grep -q "Text description: $name\$" "$work/out" || fail "$f: no product name '$name'"
  grep -q "URL description: $url\$" "$work/out" || fail "$f: no web address '$url'"

  # One byte in the middle of the file: code or data that the signature covers.
  cp "$path" "$work/$f"
  size=$(stat -c %s "$path")
  python3 - "$work/$f" $((size / 2)) <<'PY'
import sys
path, at = sys.argv[1], int(sys.argv[2])
with open(path, "r+b") as f:
    f.seek(at)
    byte = f.read(1)[0]
    f.seek(at)
    f.write(bytes([byte ^ 0xFF]))
PY
  if "$tool" verify -CAfile "$ca" -in "$work/$f" >/dev/null 2>&1; then
    fail "$f with one byte changed still verifies"
  else
    echo "ok: $f verifies, and a changed copy does not"
  fi
done
exit $status
