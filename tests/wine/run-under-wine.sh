#!/usr/bin/env bash
# CMAKE_CROSSCOMPILING_EMULATOR: runs one Windows test program under Wine in the
# test prefix, with a display, and passes its exit code through.
set -u
# shellcheck source=wine-env.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
pomerix_ensure_prefix
pomerix_ensure_display
exec wine "$@"
