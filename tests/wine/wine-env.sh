# Sourced by the scripts: a throwaway Wine prefix and an X display for the
# tests, never the user's own ~/.wine.
#
#   POMERIX_WINEPREFIX  the prefix (default: build/wine-prefix in the checkout)
#   POMERIX_WINEARCH    win32 (default): a 32-bit Windows 7 prefix; win64: a
#                       64-bit Windows 10 prefix, where the 32-bit programs run
#                       under WOW64 as on most users' machines (needs Debian's
#                       wine64 beside wine32)
#   DISPLAY             used when set; otherwise an Xvfb of our own is started

POMERIX_ROOT="${POMERIX_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
export WINEARCH="${POMERIX_WINEARCH:-win32}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko install dialogs in a fresh prefix, and no desktop
# integration: Wine's menu builder would mirror every shortcut the product
# makes as a Unix ".desktop" file (in the prefix's real desktop folder, see
# below), which is Wine's, not the product's, and no uninstall removes it.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
export WINEPREFIX="${POMERIX_WINEPREFIX:-$POMERIX_ROOT/build/wine-prefix}"

# Makes the prefix once (under a lock, since ctest runs tests in parallel), with
# the font replacement that lets Chinese text render.
pomerix_ensure_prefix() {
  [ -f "$WINEPREFIX/.pomerix-ready" ] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$WINEPREFIX/.pomerix-ready" ] && exit 0
    rm -rf "$WINEPREFIX"
    # fd 9 (the lock) is closed for everything Wine starts: a wineserver or
    # service process that inherited it would hold the lock for its lifetime.
    if [ "$WINEARCH" = win64 ]; then
      echo "wine: making a 64-bit Windows 10 test prefix in $WINEPREFIX" >&2
      # Only the 64-bit loader makes a 64-bit prefix; Debian's "wine" runs the
      # 32-bit one, which then runs our 32-bit programs in it under WOW64.
      "$(command -v wine64 || echo /usr/lib/wine/wine64)" wineboot -i >/dev/null 2>&1 9>&-
      wine winecfg -v win10 >/dev/null 2>&1 9>&-
    else
      echo "wine: making a 32-bit test prefix in $WINEPREFIX" >&2
      wineboot -i >/dev/null 2>&1 9>&-
    fi
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Microsoft YaHei' \
      /t REG_SZ /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1 9>&-
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'SimSun' \
      /t REG_SZ /d 'WenQuanYi Micro Hei' /f >/dev/null 2>&1 9>&-
    wineserver -w 9>&-
    pomerix_unlink_profile_folders
    touch "$WINEPREFIX/.pomerix-ready"
  ) 9>"$WINEPREFIX.lock"
}

# Wine makes the profile's desktop, documents, downloads, music, pictures and
# videos folders symbolic links to the Unix home. On Windows they are real
# folders, and the elevated uninstall refuses to act in a place reached
# through a link, so a prefix that plays a Windows machine gets real ones.
pomerix_unlink_profile_folders() {
  local profile
  for profile in "$WINEPREFIX"/drive_c/users/*; do
    [ -d "$profile" ] || continue
    local name
    for name in Desktop Documents Downloads Music Pictures Videos "My Documents"; do
      if [ -L "$profile/$name" ]; then
        rm -f "$profile/$name"
        mkdir -p "$profile/$name"
      fi
    done
  done
}

# Keeps one Wine session per prefix: a persistent wineserver with the prefix's
# services and desktop already running, started with their standard handles on
# /dev/null. A test program then starts in tens of milliseconds, and no service
# that the first program would otherwise spawn keeps the test's output pipe open.
pomerix_ensure_session() {
  (
    flock 9
    # Exit status 0: no server was running and this call started one.
    if wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
      wine cmd.exe /c exit </dev/null >/dev/null 2>&1 9>&-
    fi
  ) 9>"$WINEPREFIX.session.lock"
}

# Gives the tests an X display: the caller's, or an Xvfb kept for this prefix.
pomerix_ensure_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n=$(( 90 + $(printf '%s' "$WINEPREFIX" | cksum | cut -d' ' -f1) % 400 ))
  export DISPLAY=":$n"
  if ! xdpyinfo >/dev/null 2>&1; then
    (
      flock 9
      if ! xdpyinfo >/dev/null 2>&1; then
        rm -f "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
        # The server must not inherit the lock's descriptor, or it holds the lock forever.
        nohup Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 9>&- &
        for _ in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
      fi
    ) 9>"/tmp/pomerix-xvfb-$n.lock"
  fi
}

pomerix_stop_display() {
  local n="${DISPLAY#:}"
  [ -f "/tmp/.X$n-lock" ] && kill "$(tr -d ' ' <"/tmp/.X$n-lock")" 2>/dev/null || true
}
