#!/usr/bin/env bash
# CMAKE_CROSSCOMPILING_EMULATOR: runs one Windows test program under Wine in the
# test prefix, with a display, and passes its exit code through.
#
# The program's output goes through files rather than straight to the caller's
# pipes: a Wine process the test starts (a restarted service, say) may outlive it
# and would hold those pipes open, so ctest would wait for it until its time-out.
#
# A fault in the Windows program ends it with an exception code (the exit code
# then is that code's low byte), never with a Unix signal. When the Wine loader
# process itself is killed by a signal (it has been seen, rarely, under load,
# after the program had finished and reported success), the result says nothing
# about the program: it is run once more and that run's result counts. Both
# runs' output is shown.
set -u
# shellcheck source=wine-env.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
pomerix_ensure_prefix
pomerix_ensure_display
pomerix_ensure_session
out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT

run_once() {
  wine "$@" </dev/null >"$out" 2>"$err"
  rc=$?
  cat "$out"
  cat "$err" >&2
}

run_once "$@"
if [ "$rc" -gt 128 ] && [ "$rc" -le 192 ]; then
  echo "run-under-wine: the Wine process was killed by signal $((rc - 128)); running the program once more" >&2
  run_once "$@"
fi
exit "$rc"
