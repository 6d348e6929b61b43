#!/usr/bin/env bash
# Checks the installation folder from the outside: exactly the three deliverables,
# each importing Windows system DLLs only (the backup library also its device-
# access library), never a MinGW runtime DLL, and each carrying the product's
# version resource. The uninstaller, which runs elevated and may be started from
# a folder the user can write, imports known DLLs only: the libraries Windows
# always takes from the system folder (those of Windows 7 and of Windows 10,
# and ntdll, which is in every process first), never from the program's folder.
#   check_deliverables.sh DIST_DIR OBJDUMP
set -u
dist=$1
objdump=$2
status=0
fail() { echo "FAIL: $*"; status=1; }

expected="Coffrel.dll Pomerix.exe Sweepora.exe"
actual=$(ls "$dist" | sort | tr '\n' ' ' | sed 's/ $//')
[ "$actual" = "$expected" ] || fail "dist holds '$actual', expected '$expected'"

# ntdll.dll is in every process already; the uninstaller's removal opens files
# relative to a folder's handle through it.
system_dlls="advapi32.dll bcrypt.dll crypt32.dll dbghelp.dll gdi32.dll gdiplus.dll kernel32.dll
  msvcrt.dll ntdll.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll userenv.dll
  ws2_32.dll comctl32.dll version.dll"
known_dlls="advapi32.dll comdlg32.dll gdi32.dll imagehlp.dll imm32.dll kernel32.dll msctf.dll
  msvcrt.dll normaliz.dll nsi.dll ntdll.dll ole32.dll oleaut32.dll psapi.dll rpcrt4.dll
  sechost.dll setupapi.dll shell32.dll shlwapi.dll user32.dll wldap32.dll ws2_32.dll"
for f in $expected; do
  path="$dist/$f"
  [ -f "$path" ] || continue
  allowed="$system_dlls"
  [ "$f" = Coffrel.dll ] && allowed="$allowed linqora.dll"
  [ "$f" = Sweepora.exe ] && allowed="$known_dlls"
  imports=$("$objdump" -p "$path" | awk '/DLL Name:/ { print tolower($3) }')
  for dll in $imports; do
    case " $(echo $allowed) " in
      *" $dll "*) ;;
      *) fail "$f imports $dll" ;;
    esac
  done
  if [ "$f" = Coffrel.dll ] && ! grep -qx linqora.dll <<<"$imports"; then
    fail "Coffrel.dll does not import Linqora.dll"
  fi
  # The version resource holds its strings in UTF-16, each value after its key.
  if ! python3 - "$path" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
for key in ("FileVersion", "ProductVersion"):
    at = data.find(key.encode("utf-16-le"))
    if at < 0 or "2.0.7.1651".encode("utf-16-le") not in data[at:at + 64]:
        sys.exit(1)
PY
  then
    fail "$f has no version 2.0.7.1651 resource"
  fi
  echo "ok: $f imports $(echo $imports | tr '\n' ' ')"
done
exit $status
