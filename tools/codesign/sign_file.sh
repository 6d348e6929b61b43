#!/usr/bin/env bash
# Signs one Windows file in place with SHA-256 Authenticode, the way the build
# signs each deliverable after its link.
#
#   sign_file.sh [--tool OSSLSIGNCODE] (--pfx FILE | --cert FILE --key FILE)
#                --name PRODUCT --url ADDRESS [--timestamp URL] FILE
#
# The password of the PFX or of an encrypted key comes from the environment
# variable POMERIX_SIGN_PASSWORD. It goes to osslsigncode through a pipe, never
# on a command line, where every user of the machine could read it.
# A file that is signed already gets the new signature in place of the old.
set -euo pipefail

tool=osslsigncode
credentials=()
name=""
url=""
timestamp=()
while [ $# -gt 1 ]; do
  case "$1" in
    --tool) tool=$2 ;;
    --pfx) credentials+=(-pkcs12 "$2") ;;
    --cert) credentials+=(-certs "$2") ;;
    --key) credentials+=(-key "$2") ;;
    --name) name=$2 ;;
    --url) url=$2 ;;
    --timestamp) timestamp=(-ts "$2") ;;
    *) echo "sign_file: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
file=${1:?usage: sign_file.sh OPTIONS FILE}
[ ${#credentials[@]} -gt 0 ] || { echo "sign_file: no certificate given" >&2; exit 2; }

password=()
if [ -n "${POMERIX_SIGN_PASSWORD+set}" ]; then
  password=(-readpass /dev/fd/3)
fi

work="$(mktemp -d "$(dirname "$file")/.signing.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if ! "$tool" sign "${credentials[@]}" "${password[@]}" -h sha256 -n "$name" -i "$url" \
       "${timestamp[@]}" -in "$file" -out "$work/signed" \
       3< <(printf '%s' "${POMERIX_SIGN_PASSWORD:-}") >"$work/log" 2>&1; then
  echo "sign_file: signing $file failed:" >&2
  cat "$work/log" >&2
  exit 1
fi
# Replace the file in one step, so that a failed signing never leaves half a file.
chmod --reference="$file" "$work/signed"
mv -f "$work/signed" "$file"
