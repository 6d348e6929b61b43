#!/usr/bin/env bash
# Installs what is missing, builds the dependencies (once, cached) and the
# project into build/, with the installation folder in build/dist/.
#
#   --release   the build to ship instead (the release preset): only the three
#               deliverables, reporting to the built-in endpoint and trusting the
#               Windows root store only, in build-release/dist/; signed when
#               POMERIX_SIGN_PFX or POMERIX_SIGN_CERT/POMERIX_SIGN_KEY are set
#               (README: Shipping)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
preset=default
dir=build
case "${1:-}" in
  "") ;;
  --release) preset=release; dir=build-release ;;
  *) echo "usage: scripts/build.sh [--release]" >&2; exit 2 ;;
esac
bash scripts/setup.sh
POMERIX_DEPS_PREFIX="$(bash deps/build.sh | tail -n 1)"
export POMERIX_DEPS_PREFIX
echo "build: configuring the $preset preset (dependencies in $POMERIX_DEPS_PREFIX)"
log="$dir-configure.log"
cmake --preset "$preset" -DPOMERIX_DEPS_PREFIX="$POMERIX_DEPS_PREFIX" >"$log" 2>&1 || {
  cat "$log"; exit 1; }
# What the build will do with the report and the signatures, and any warning.
grep -E '^-- (Uninstall report|Code signing):' "$log" | sed 's/^-- /build: /' || true
sed -n '/^CMake Warning/,/^$/p' "$log"
rm -f "$log"
echo "build: compiling"
cmake --build --preset "$preset" -- -k 0 2>&1 | grep -vE '^\[[0-9]+/[0-9]+\] ' || true
cmake --build --preset "$preset" >/dev/null
echo "build: installation folder $dir/dist:"
ls -l "$dir/dist"
