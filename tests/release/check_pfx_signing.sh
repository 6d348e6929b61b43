#!/usr/bin/env bash
# The other way to give the build its certificate: a PFX whose password comes
# from POMERIX_SIGN_PASSWORD. Packs the test signer into a PFX with a password
# and signs a copy of a deliverable with tools/codesign/sign_file.sh, as the
# build does: with the right password the copy verifies against the test CA;
# with a wrong one signing fails and leaves the file as it was.
#   check_pfx_signing.sh TEST_PKI_DIR FILE OSSLSIGNCODE
set -u
pki=$1 file=$2 tool=$3
sign=("$(dirname "${BASH_SOURCE[0]}")/../../tools/codesign/sign_file.sh")
status=0
fail() { echo "FAIL: $*"; status=1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

openssl pkcs12 -export -in "$pki/signer.pem" -inkey "$pki/signer.key" -out "$work/signer.pfx" \
  -passout pass:'pfx pass; $word' || { echo "FAIL: openssl pkcs12"; exit 1; }
cp "$file" "$work/copy"
sign_copy() {
  POMERIX_SIGN_PASSWORD=$1 bash "${sign[@]}" --tool "$tool" --pfx "$work/signer.pfx" \
    --name Pomerix --url https://www.pomerix.com "$work/copy"
}

sign_copy 'pfx pass; $word' || fail "signing with the PFX and its password failed"
"$tool" verify -CAfile "$pki/ca.pem" -in "$work/copy" >/dev/null 2>&1 ||
  fail "the copy signed with the PFX does not verify"
cp "$work/copy" "$work/before"
if sign_copy 'wrong' 2>/dev/null; then
  fail "signing with a wrong password succeeded"
fi
cmp -s "$work/copy" "$work/before" || fail "a failed signing changed the file"
[ $status -ne 0 ] || echo "ok: PFX signing takes its password from POMERIX_SIGN_PASSWORD"
exit $status
