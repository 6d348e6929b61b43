#!/usr/bin/env bash
# demo_test.sh SOURCE_DIR BUILD_DIR: runs the demo on the build without a
# display (so it starts and ends its own Xvfb) and checks what its summary and
# its output folder say. Prints the demo's output; exit code 0 when all holds.
set -uo pipefail
SOURCE="$1"
BUILD="$2"
OUTPUT="$BUILD/demo-test-output.txt"

env -u DISPLAY POMERIX_BUILD_DIR="$BUILD" bash "$SOURCE/scripts/demo.sh" --no-build >"$OUTPUT" 2>&1
status=$?
cat "$OUTPUT"

failures=0
expect() {  # expect DESCRIPTION COMMAND...
  local what="$1"; shift
  if "$@"; then echo "demo test: ok: $what"; else echo "demo test: FAILED: $what"; failures=$((failures + 1)); fi
}
summary_line() { grep -E "^   $1 +ok +$2" "$OUTPUT" >/dev/null; }

expect "demo exit code 0 (was $status)" test "$status" -eq 0
expect "summary ends with PASS" test "$(tail -n 1 "$OUTPUT")" = "demo: PASS"
expect "build step" summary_line build 'dist: Pomerix.exe Coffrel.dll Sweepora.exe'
expect "sandbox step" summary_line sandbox ''
expect "install: six files and four shortcuts" summary_line install '6 files in .*, 4 shortcuts'
expect "launch: the backup library's result line" summary_line launch 'device backup finish,check file : 1; 4 files'
expect "wizard: all three pages" summary_line wizard 'pages welcome, progress, complete'
expect "report received" summary_line report '1 report'
expect "removal: nothing remains after the restart" summary_line removal '[0-9]+ deletion\(s\) left for the restart; nothing of the product remains after it'

OUT="$BUILD/demo"
for page in 1-welcome 2-progress 3-complete; do
  expect "screenshot $page.png" test -s "$OUT/$page.png"
done
# The channel went in enciphered at installation and must come out of the
# report deciphered.
expect "report names the installed channel" grep -q '"qid": *"demo"' "$OUT"/reports/report-1.json
expect "sandbox removed without --keep" test ! -e "$OUT/sandbox"
display="$(grep -o 'started Xvfb :[0-9]*' "$OUTPUT" | grep -o '[0-9]*$')"
expect "Xvfb :$display ended" test -n "$display" -a ! -e "/tmp/.X$display-lock"
# Wine's processes name their prefix only in their environment.
sandbox_processes() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$OUT/sandbox" && echo "${p#/proc/}"
  done
  return 0
}
expect "no process of the sandbox left" test -z "$(sandbox_processes)"

[ "$failures" -eq 0 ]
