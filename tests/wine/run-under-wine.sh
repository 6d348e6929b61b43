#!/usr/bin/env bash
# CMAKE_CROSSCOMPILING_EMULATOR: runs one Windows test program under Wine in the
# test prefix, with a display, and passes its exit code through.
#
# The program's output goes through files rather than straight to the caller's
# pipes: a Wine process the test starts (a restarted service, say) may outlive it
# and would hold those pipes open, so ctest would wait for it until its time-out.
set -u
# shellcheck source=wine-env.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
pomerix_ensure_prefix
pomerix_ensure_display
pomerix_ensure_session
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
wine "$@" </dev/null >"$out" 2>"$err"
rc=$?
cat "$out"
cat "$err" >&2
exit "$rc"
