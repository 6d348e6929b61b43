#!/usr/bin/env bash
# Checks the installation folder from the outside: exactly the three deliverables,
# each importing Windows system DLLs only (the backup library also its device-
# access library), never a MinGW runtime DLL, and each carrying the product's
# version resource.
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
for f in $expected; do
  path="$dist/$f"
  [ -f "$path" ] || continue
  allowed="$system_dlls"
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
