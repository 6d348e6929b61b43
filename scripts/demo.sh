#!/usr/bin/env bash
# The main job: builds the product, installs it into a Wine sandbox of its own
# (never ~/.wine) as its installer would, starts it, backs up the simulated
# iPhone, uninstalls it through the wizard and shows that nothing remains.
#
#   scripts/demo.sh [--keep] [--no-build]
#     --keep      keep the sandbox prefix (<build>/demo/sandbox) for a look
#     --no-build  use the build as it is (the demo test passes this)
#   POMERIX_BUILD_DIR  build folder (default: build, made by scripts/build.sh)
#
# Screenshots and logs go to <build>/demo/. Without a working DISPLAY the
# wizard runs on an Xvfb of the demo's own, driven with xdotool; on a real
# display the same clicks happen visibly. The last lines are a summary, one
# "ok" or "FAILED" per step and "demo: PASS" or "demo: FAIL"; the exit code
# is 0 only on PASS. Every process the demo starts is ended before it exits.
set -uo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"

KEEP=0
BUILD_FIRST=1
for arg in "$@"; do
  case "$arg" in
    --keep) KEEP=1 ;;
    --no-build) BUILD_FIRST=0 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo: unknown argument $arg (try --help)" >&2; exit 2 ;;
  esac
done

BUILD="${POMERIX_BUILD_DIR:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
OUT="$BUILD/demo"
SANDBOX="$OUT/sandbox"
KIT="$BUILD/demo-kit"

# ---------------------------------------------------------------------------
# Output and the summary.

SUMMARY=()
FAILED=0
step() { printf '\n== %s\n' "$*"; }
say() { printf '   %s\n' "$*"; }
record() {  # record NAME ok|FAILED DETAIL
  SUMMARY+=("$(printf '%-9s %-6s %s' "$1" "$2" "$3")")
  [ "$2" = ok ] || FAILED=$((FAILED + 1))
}
print_summary() {
  printf '\n== demo summary (logs and screenshots in %s)\n' "${OUT#"$ROOT"/}"
  local line
  for line in "${SUMMARY[@]}"; do printf '   %s\n' "$line"; done
  if [ "$FAILED" -eq 0 ]; then echo "demo: PASS"; else echo "demo: FAIL ($FAILED step(s) failed)"; fi
}

# with_progress LIMIT LOG COMMAND...: runs COMMAND in the background with its
# output in LOG, printing a dot every two seconds until it ends or LIMIT
# seconds have passed (then it is ended). Returns its exit code.
with_progress() {
  local limit="$1" log="$2"; shift 2
  "$@" >"$log" 2>&1 &
  local pid=$! waited=0
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$waited" -ge "$limit" ]; then kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; echo " timed out"; return 124; fi
    sleep 2; waited=$((waited + 2)); printf '.'
  done
  wait "$pid"; local rc=$?
  echo
  return "$rc"
}

# ---------------------------------------------------------------------------
# Processes the demo starts, ended on every way out.

XVFB_PID=""
RECEIVER_PID=""
SANDBOX_MADE=0
cleanup() {
  [ -n "$RECEIVER_PID" ] && kill "$RECEIVER_PID" 2>/dev/null && wait "$RECEIVER_PID" 2>/dev/null
  if [ "$SANDBOX_MADE" -eq 1 ]; then
    WINEPREFIX="$SANDBOX" wineserver -k 2>/dev/null
    WINEPREFIX="$SANDBOX" timeout 20 wineserver -w 2>/dev/null
    rm -f "$SANDBOX.lock"
    if [ "$KEEP" -eq 0 ]; then rm -rf "$SANDBOX"; fi
  fi
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  RECEIVER_PID=""; XVFB_PID=""; SANDBOX_MADE=0
}
trap 'cleanup' EXIT
trap 'echo; echo "demo: interrupted"; exit 130' INT TERM

# ---------------------------------------------------------------------------
# 1. The build.

step "1. Build: the installation folder ${BUILD#"$ROOT"/}/dist (installs missing host packages, builds what is out of date)"
if [ "$BUILD_FIRST" -eq 1 ]; then
  if [ "$BUILD" = "$ROOT/build" ]; then
    bash scripts/build.sh || { record build FAILED "scripts/build.sh failed"; print_summary; exit 1; }
  else
    bash scripts/setup.sh &&
      P="$(bash deps/build.sh | tail -n 1)" &&
      cmake --preset default -B "$BUILD" -DPOMERIX_DEPS_PREFIX="$P" >/dev/null &&
      cmake --build "$BUILD" -j2 || { record build FAILED "build of $BUILD failed"; print_summary; exit 1; }
  fi
fi
MISSING=""
for f in dist/Pomerix.exe dist/Coffrel.dll dist/Sweepora.exe sim/Linqora.dll demo-kit/Framework.dll \
         demo-kit/DemoSetup.exe report_receiver.json; do
  [ -f "$BUILD/$f" ] || MISSING="$MISSING $f"
done
if [ -n "$MISSING" ]; then
  say "missing in ${BUILD#"$ROOT"/}:$MISSING"
  record build FAILED "missing:$MISSING"; print_summary; exit 1
fi
say "deliverables: $(cd "$BUILD/dist" && ls | tr '\n' ' ')"
record build ok "dist: Pomerix.exe Coffrel.dll Sweepora.exe"

# ---------------------------------------------------------------------------
# 2. The sandbox prefix and a display.

step "2. Sandbox: a 32-bit Wine prefix of the demo's own in ${SANDBOX#"$ROOT"/}, with the CJK font setting"
mkdir -p "$OUT"
rm -rf "$OUT"/*.png "$OUT"/*.log "$OUT"/*.txt "$OUT/reports" "$OUT/receiver.port"
if [ -e "$SANDBOX" ]; then
  WINEPREFIX="$SANDBOX" wineserver -k 2>/dev/null
  rm -rf "$SANDBOX" "$SANDBOX.lock"
fi
export POMERIX_WINEPREFIX="$SANDBOX"
# shellcheck source=../tests/wine/wine-env.sh
. "$ROOT/tests/wine/wine-env.sh"
if [ "$(realpath -m "$WINEPREFIX")" = "$(realpath -m "$HOME/.wine")" ]; then
  echo "demo: refusing to use ~/.wine"; exit 1
fi
SANDBOX_MADE=1
printf '   making the prefix (a minute or so) '
if with_progress 300 "$OUT/sandbox.log" pomerix_ensure_prefix; then
  record sandbox ok "${SANDBOX#"$ROOT"/}"
else
  record sandbox FAILED "wineboot failed, see sandbox.log"; print_summary; exit 1
fi

# One Wine session for the whole demo, as one boot of the machine: file
# operations registered for the restart wait until "wineboot -r" below (a new
# session would carry them out as it starts). Ended in cleanup.
wineserver -p
# Waits up to $1 seconds until no program of the product runs in the sandbox.
wait_for_product_exit() {
  local i p busy
  for i in $(seq 1 $(($1 * 4))); do
    busy=""
    for p in /proc/[0-9]*; do
      tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qx "WINEPREFIX=$SANDBOX" || continue
      tr '\0' ' ' 2>/dev/null <"$p/cmdline" | grep -qiE 'pomerix\.exe|sweepora\.exe|ambrisel\.exe' && busy=1 && break
    done
    [ -z "$busy" ] && return 0
    sleep 0.25
  done
  return 1
}

VISIBLE=0
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  VISIBLE=1
  say "display: $DISPLAY (the wizard runs visibly)"
else
  # Above the numbers the test runner gives its per-prefix displays (90..489).
  for n in $(seq 500 599); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  say "display: no usable display, started Xvfb $DISPLAY (the wizard is driven unattended)"
fi

# Windows paths of the build's files, through Wine's Z: drive.
winpath() { local p; p="$(realpath "$1")"; printf 'Z:%s' "${p//\//\\}"; }
INSTALL_DIR="$SANDBOX/drive_c/Program Files/Pomerix"
INSTALL_WIN='C:\Program Files\Pomerix'
setup() { wine "$(winpath "$KIT/DemoSetup.exe")" "$@"; }

# ---------------------------------------------------------------------------
# 3. Installation.

step "3. Install: the installation folder, user settings, uninstall entry, per-user key and shortcuts"
if setup install demo "$(winpath "$BUILD/dist/Pomerix.exe")" "$(winpath "$BUILD/dist/Coffrel.dll")" \
     "$(winpath "$BUILD/dist/Sweepora.exe")" "$(winpath "$KIT/Framework.dll")" \
     "$(winpath "$BUILD/sim/Linqora.dll")" >"$OUT/install.log" 2>&1; then
  sed 's/^install: /   /' "$OUT/install.log"
  n_files=$(find "$INSTALL_DIR" -maxdepth 1 -type f | wc -l)
  n_links=$(grep -c '^install: shortcut' "$OUT/install.log")
  record install ok "$n_files files in $INSTALL_WIN, settings, uninstall entry, per-user key, $n_links shortcuts"
else
  cat "$OUT/install.log"
  record install FAILED "DemoSetup.exe install failed, see install.log"
fi

# ---------------------------------------------------------------------------
# 4. Launch: Pomerix.exe -> Framework.dll -> Coffrel.dll -> simulated iPhone.

step "4. Launch: Pomerix.exe loads the sample main library, which backs up the simulated iPhone through GetCoffrel"
export LINQORA_SIM_DEVICES=1 LINQORA_SIM_BACKUP_MS=2000
printf '   running Pomerix.exe '
with_progress 120 "$OUT/launch.log" wine "$INSTALL_WIN\\Pomerix.exe"
sed 's/^/   /' "$OUT/launch.log"
RESULT_LINE="$(grep -a -o 'device backup finish,check file : [0-9]*' "$OUT/launch.log" | tail -n 1)"
BACKUP_DIR="$(find "$SANDBOX/drive_c/users" -mindepth 6 -maxdepth 6 -path '*/PomerixUser/Backup/*' -type d 2>/dev/null | head -n 1)"
if [ -n "$BACKUP_DIR" ]; then
  say "backup folder ${BACKUP_DIR#"$SANDBOX"/}:"
  ls -l "$BACKUP_DIR" | sed 's/^/     /'
fi
if [ "$RESULT_LINE" = "device backup finish,check file : 1" ] && [ -n "$BACKUP_DIR" ]; then
  record launch ok "$RESULT_LINE; $(find "$BACKUP_DIR" -type f | wc -l) files in the backup folder"
else
  record launch FAILED "no complete backup (${RESULT_LINE:-no result line}), see launch.log"
fi

# ---------------------------------------------------------------------------
# 5. Uninstall through the wizard, with the statistics receiver listening.

step "5. Uninstall: the statistics receiver listens on 127.0.0.1, the user runs the uninstaller's wizard"
setup inventory >"$OUT/inventory-before.txt" 2>&1
# The receiver's port is fixed by the build; another program (a test of the
# report) may hold it for a while, so the start is retried for up to 90 seconds.
for attempt in $(seq 1 45); do
  python3 tools/report_receiver/report_receiver.py --config "$BUILD/report_receiver.json" \
    --out "$OUT/reports" --port-file "$OUT/receiver.port" >"$OUT/receiver.log" 2>&1 &
  RECEIVER_PID=$!
  for _ in $(seq 1 50); do
    [ -f "$OUT/receiver.port" ] && break
    kill -0 "$RECEIVER_PID" 2>/dev/null || break
    sleep 0.2
  done
  [ -f "$OUT/receiver.port" ] && break
  wait "$RECEIVER_PID" 2>/dev/null; RECEIVER_PID=""
  grep -q 'Address already in use' "$OUT/receiver.log" || break
  [ "$attempt" -eq 1 ] && say "the receiver's port is in use by another program: waiting for it"
  sleep 2
done
if [ -f "$OUT/receiver.port" ]; then
  say "receiver: https://127.0.0.1:$(cat "$OUT/receiver.port")/Tj/unins_detail (pid $RECEIVER_PID)"
else
  say "receiver did not start:"; sed 's/^/     /' "$OUT/receiver.log"
fi

# Driving the wizard. The check box is clicked where the skin puts it
# (tools/demo/skin_point.py reads Installer/Trellune/wizard/skin); the start
# and the finish are the Enter key, which the wizard takes as its default
# button on the welcome and the complete page and ignores while it works.
SKIN="$ROOT/Installer/Trellune/wizard/skin"
window_sum() { import -window "$1" rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
shot() { import -window "$1" "$OUT/$2.png" 2>/dev/null && say "screenshot ${OUT#"$ROOT"/}/$2.png"; }
wizard_open() { xdotool search --onlyvisible --name '卸载向导' >/dev/null 2>&1; }
PAUSE=0.5
[ "$VISIBLE" -eq 1 ] && PAUSE=1.5

say "the user starts the uninstall entry's UninstallString: \"$INSTALL_WIN\\Sweepora.exe\""
wine "$INSTALL_WIN\\Sweepora.exe" >"$OUT/uninstaller.log" 2>&1 &
UNINSTALLER_PID=$!
WID=""
for _ in $(seq 1 80); do
  WID="$(xdotool search --onlyvisible --name '卸载向导' 2>/dev/null | head -n 1)"
  [ -n "$WID" ] && break
  sleep 0.25
done
WIZARD_DETAIL=""
if [ -z "$WID" ]; then
  WIZARD_DETAIL="not available yet: no window \"卸载向导\" appeared within 20 seconds"
  say "wizard: $WIZARD_DETAIL"
  wait "$UNINSTALLER_PID" 2>/dev/null
  # What can still be shown without the wizard: the unattended uninstall.
  say "running the unattended uninstall instead: Sweepora.exe unstall silent deleteuserdata"
  printf '   '
  with_progress 120 "$OUT/uninstaller-silent.log" wine "$INSTALL_WIN\\Sweepora.exe" unstall silent deleteuserdata
  wait_for_product_exit 60
  record wizard FAILED "$WIZARD_DETAIL"
else
  pages=""
  sleep 1.5; sleep "$PAUSE"
  shot "$WID" 1-welcome; pages="welcome"
  WELCOME_SUM="$(window_sum "$WID")"
  if POINT="$(python3 tools/demo/skin_point.py "$SKIN" Welcome.xml checkboxDeleteUserData)"; then
    say "welcome page: the user ticks \"delete user data\" (at $POINT) and presses Enter to start"
    # shellcheck disable=SC2086
    xdotool mousemove --window "$WID" $POINT click 1; sleep "$PAUSE"
    shot "$WID" 1-welcome-checked
  else
    say "welcome page: the check box is not where the demo looks for it; the user data stays"
  fi
  xdotool key Return
  for _ in $(seq 1 20); do [ "$(window_sum "$WID")" != "$WELCOME_SUM" ] && break; sleep 0.25; done
  if [ "$(window_sum "$WID")" != "$WELCOME_SUM" ]; then
    sleep 2; shot "$WID" 2-progress; pages="$pages, progress"
    # The work is done when the installation folder is gone and the page has
    # stopped changing; Enter then closes the wizard only if it shows its
    # complete page.
    printf '   progress page: waiting for the uninstall to finish '
    last=""; stable=0
    for _ in $(seq 1 120); do
      sum="$(window_sum "$WID")"
      if [ "$sum" = "$last" ] && [ ! -e "$INSTALL_DIR/Pomerix.exe" ]; then stable=$((stable + 1)); else stable=0; fi
      [ "$stable" -ge 5 ] && break
      last="$sum"; printf '.'; sleep 0.5
    done
    echo
    shot "$WID" 3-complete
    say "complete page: the user presses Enter to close the wizard"
    xdotool mousemove --window "$WID" 5 5 click 1 key Return
    for _ in $(seq 1 40); do wizard_open || break; sleep 0.25; done
    wizard_open || pages="$pages, complete"
  fi
  if wizard_open; then
    say "the wizard is still open: the demo closes it with Alt+F4"
    xdotool key alt+F4; sleep 2
  fi
  wait_for_product_exit 60
  wait "$UNINSTALLER_PID" 2>/dev/null
  if [ "$pages" = "welcome, progress, complete" ]; then
    record wizard ok "pages $pages shown, closed from the complete page (screenshots 1-welcome, 2-progress, 3-complete)"
  else
    record wizard FAILED "pages reached: $pages; the wizard did not get to its complete page"
  fi
fi

# ---------------------------------------------------------------------------
# 6. What was removed, what waits for the restart, the report, the restart.

step "6. Result: what was removed, what is registered for removal at restart, the report the receiver deciphered"
setup inventory >"$OUT/inventory-after.txt" 2>&1
say "removed:"
grep '^present: ' "$OUT/inventory-before.txt" | sort >"$OUT/present-before.txt"
grep '^present: ' "$OUT/inventory-after.txt" | sort >"$OUT/present-after.txt"
comm -23 "$OUT/present-before.txt" "$OUT/present-after.txt" | sed 's/^present: /     /'
if grep -q '^present: ' "$OUT/inventory-after.txt"; then
  say "still present before the restart:"; grep '^present: ' "$OUT/inventory-after.txt" | sed 's/^present: /     /'
fi
say "registered for the restart:"
grep '^at restart: ' "$OUT/inventory-after.txt" | sed 's/^at restart: /     /' || say "  nothing"

UNINSTALL_LOG="$(find "$SANDBOX/drive_c/users" -name Sweepora-uninstall.log 2>/dev/null | head -n 1)"
[ -n "$UNINSTALL_LOG" ] && cp "$UNINSTALL_LOG" "$OUT/uninstall.log" && say "the uninstaller's own log: ${OUT#"$ROOT"/}/uninstall.log"
REPORT="$(ls "$OUT"/reports/report-*.json 2>/dev/null | head -n 1)"
if [ -n "$REPORT" ]; then
  say "report received by the statistics receiver (${REPORT#"$ROOT"/}):"
  python3 -m json.tool --no-ensure-ascii "$REPORT" 2>/dev/null | sed 's/^/     /' || sed 's/^/     /' "$REPORT"
  record report ok "$(ls "$OUT"/reports/report-*.json | wc -l) report(s) received, signature checked and deciphered"
else
  say "no report reached the receiver"; sed 's/^/     /' "$OUT/receiver.log"
  record report FAILED "no report reached the receiver"
fi

say "restarting the sandbox (wineboot -r)"
wineboot -r >/dev/null 2>&1
setup inventory >"$OUT/inventory-restarted.txt" 2>&1
LEFT="$(find "$SANDBOX/drive_c" \( -iname '*Pomerix*' -o -iname '*Velarind*' -o -iname '*.remove' \
          -o -iname 'Ambrisel.exe' -o -iname 'Sweepora.exe' \) 2>/dev/null)"
sed 's/^/   /' "$OUT/inventory-restarted.txt"
[ -n "$LEFT" ] && { say "left on the drive:"; printf '%s\n' "$LEFT" | sed "s|^$SANDBOX/|     |"; }
if grep -q '^inventory: 0 item(s) of the product present, 0 file operation(s)' "$OUT/inventory-restarted.txt" &&
   [ -z "$LEFT" ]; then
  record removal ok "$(grep -c '^at restart: ' "$OUT/inventory-after.txt") deletion(s) left for the restart; nothing of the product remains after it"
else
  record removal FAILED "$(tail -n 1 "$OUT/inventory-restarted.txt")${LEFT:+; files left on the drive}"
fi

[ "$KEEP" -eq 1 ] && say "the sandbox stays in ${SANDBOX#"$ROOT"/} (WINEPREFIX=$SANDBOX)"
cleanup
print_summary
[ "$FAILED" -eq 0 ]
