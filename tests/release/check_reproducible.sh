#!/usr/bin/env bash
# Builds the release deliverables a second time, from a copy of the checkout in
# another folder (another path, of another length), and compares them byte for
# byte with the release build in FIRST_BUILD_DIR: the deliverables as linked,
# before any signature, and, when the first build is unsigned too, the shipped
# files and the bill of materials. Both builds share the dependency cache; the
# second one takes the first one's commit time, since the copy has no history.
#
#   check_reproducible.sh SOURCE_DIR FIRST_BUILD_DIR DEPS_PREFIX
#
# Exits 77 (skipped) when FIRST_BUILD_DIR holds no release build. Set
# POMERIX_KEEP_SECOND_BUILD=1 to keep the copy and its build for a look.
set -euo pipefail
src=$1 first=$2 deps=$3

if [ ! -f "$first/source-date-epoch.txt" ] || [ ! -d "$first/unsigned" ]; then
  echo "reproducible: no release build in $first (scripts/build.sh --release makes it)"
  exit 77
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/pomerix-second-checkout.XXXXXXXX")"
if [ -n "${POMERIX_KEEP_SECOND_BUILD:-}" ]; then
  echo "reproducible: the second build stays in $work"
else
  trap 'rm -rf "$work"' EXIT
fi
copy="$work/another/checkout-of-the-sources"
mkdir -p "$copy"
# What a checkout holds: the tracked files and the new ones not ignored, as they
# are in the working tree (build folders and the like are ignored), with the
# time of the copy as their dates, as a fresh checkout has them.
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
   tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xmf - -C "$copy"

epoch="$(cat "$first/source-date-epoch.txt")"
echo "reproducible: building the release preset in $copy (commit time $epoch)"
start=$SECONDS
# Unsigned whatever the environment says: only the files before signing are
# compared.
(cd "$copy" &&
 env -u POMERIX_SIGN_PFX -u POMERIX_SIGN_CERT -u POMERIX_SIGN_KEY -u POMERIX_SIGN_TIMESTAMP_URL \
     SOURCE_DATE_EPOCH="$epoch" POMERIX_DEPS_PREFIX="$deps" \
     cmake --preset release -DPOMERIX_DEPS_PREFIX="$deps" >"$work/configure.log" 2>&1 &&
 env SOURCE_DATE_EPOCH="$epoch" cmake --build --preset release >"$work/build.log" 2>&1) || {
  echo "reproducible: the second build failed:"
  tail -n 40 "$work/configure.log" "$work/build.log" 2>/dev/null
  exit 1
}
echo "reproducible: second build took $((SECONDS - start)) s"
second="$copy/build-release"

failures=0
compare() {  # compare FIRST_FILE SECOND_FILE
  if cmp -s "$1" "$2"; then
    echo "same:   ${1#"$first"/}"
  else
    failures=$((failures + 1))
    if [ -f "$2" ]; then
      echo "DIFFER: ${1#"$first"/} ($(cmp -l "$1" "$2" 2>/dev/null | wc -l) bytes differ;" \
           "sizes $(stat -c %s "$1") and $(stat -c %s "$2"))"
      cmp "$1" "$2" || true
    else
      echo "DIFFER: ${1#"$first"/} (the second build has no such file)"
    fi
  fi
}

unsigned_first=1
for file in "$first/unsigned"/*; do
  name="$(basename "$file")"
  compare "$file" "$second/unsigned/$name"
  cmp -s "$file" "$first/dist/$name" || unsigned_first=0
done
if [ "$unsigned_first" = 1 ]; then
  for file in "$first/unsigned"/*; do
    compare "$first/dist/$(basename "$file")" "$second/dist/$(basename "$file")"
  done
  compare "$first/sbom.cdx.json" "$second/sbom.cdx.json"
else
  echo "reproducible: the first build is signed: its shipped files and bill of materials" \
       "differ from an unsigned build by their signatures, so only the files before" \
       "signing are compared"
fi

if [ "$failures" -gt 0 ]; then
  echo "reproducible: $failures file(s) differ. If the checkout changed since $first was" \
       "built, build it again (scripts/build.sh --release); otherwise the build is not" \
       "reproducible."
  exit 1
fi
echo "reproducible: the second build is byte for byte the first"
