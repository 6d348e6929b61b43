#!/usr/bin/env bash
# Checks the installation folder from the outside: exactly the three deliverables,
# each importing known DLLs only (the backup library also its device-access
# library), never a MinGW runtime DLL, and each carrying the product's version
# resource. Known DLLs are the libraries Windows always takes from the system
# folder (those of both Windows 7 and Windows 10, and ntdll, which is in every
# process first), never from the program's folder: the uninstaller runs
# elevated and may be started from a folder the user can write, and the
# launcher and the backup library load nothing from their folder but what they
# load there by design (the main library; the device-access library).
#   check_deliverables.sh DIST_DIR OBJDUMP
set -u
dist=$1
objdump=$2
status=0
fail() { echo "FAIL: $*"; status=1; }

expected="Coffrel.dll Pomerix.exe Sweepora.exe"
actual=$(ls "$dist" | sort | tr '\n' ' ' | sed 's/ $//')
[ "$actual" = "$expected" ] || fail "dist holds '$actual', expected '$expected'"

# The uninstaller's removal opens files relative to a folder's handle through
# ntdll.dll.
known_dlls="advapi32.dll comdlg32.dll gdi32.dll imagehlp.dll imm32.dll kernel32.dll msctf.dll
  msvcrt.dll normaliz.dll nsi.dll ntdll.dll ole32.dll oleaut32.dll psapi.dll rpcrt4.dll
  sechost.dll setupapi.dll shell32.dll shlwapi.dll user32.dll wldap32.dll ws2_32.dll"
for f in $expected; do
  path="$dist/$f"
  [ -f "$path" ] || continue
  allowed="$known_dlls"
  [ "$f" = Coffrel.dll ] && allowed="$allowed linqora.dll"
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
