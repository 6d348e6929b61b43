#!/usr/bin/env bash
# Installs what is missing, builds the dependencies (once, cached) and the
# project into build/, with the installation folder in build/dist/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
bash scripts/setup.sh
POMERIX_DEPS_PREFIX="$(bash deps/build.sh | tail -n 1)"
export POMERIX_DEPS_PREFIX
echo "build: configuring (dependencies in $POMERIX_DEPS_PREFIX)"
cmake --preset default -DPOMERIX_DEPS_PREFIX="$POMERIX_DEPS_PREFIX" >build-configure.log 2>&1 || {
  cat build-configure.log; exit 1; }
rm -f build-configure.log
echo "build: compiling"
cmake --build --preset default -- -k 0 2>&1 | grep -vE '^\[[0-9]+/[0-9]+\] ' || true
cmake --build --preset default >/dev/null
echo "build: installation folder build/dist:"
ls -l build/dist
