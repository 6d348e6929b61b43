#include "engine/registry_cleanup.h"

#include <windows.h>

#include "engine/util/scoped_win.h"

namespace {

const wchar_t kProductKeyName[] = L"Velarind";
// Both parent paths are the product's own spellings; the second keeps its
// trailing separator.
const wchar_t kUninstallListPath[] = L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t kUserSoftwarePath[] = L"SOFTWARE\\MICROSOFT\\";

using RegDeleteKeyExWFunction = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);

// RegDeleteKeyExW is missing on old systems, so it is looked up by name once
// per process; the answer, found or not, is kept. Only the worker thread gets
// here, so no lock guards the two variables.
RegDeleteKeyExWFunction LookUpRegDeleteKeyEx() {
  static bool looked_up = false;
  static RegDeleteKeyExWFunction function = nullptr;
  if (!looked_up) {
    looked_up = true;
    HMODULE advapi = ::GetModuleHandleW(L"Advapi32.dll");
    if (advapi) {
      function = reinterpret_cast<RegDeleteKeyExWFunction>(
          ::GetProcAddress(advapi, "RegDeleteKeyExW"));
    }
  }
  return function;
}

}  // namespace

bool RemoveRegistryKeys(UninstallEntry entry) {
  ScopedRegKey parent;
  // The results of the deletions are not needed: a missing key is already
  // gone and one with subkeys is meant to stay.
  if (entry == UninstallEntry::kRemove &&
      ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallListPath, 0, KEY_ALL_ACCESS,
                      parent.Receive()) == ERROR_SUCCESS)
    ::RegDeleteKeyW(parent.get(), kProductKeyName);

  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kUserSoftwarePath, 0, KEY_READ, parent.Receive()) ==
      ERROR_SUCCESS) {
    if (RegDeleteKeyExWFunction delete_key_ex = LookUpRegDeleteKeyEx())
      delete_key_ex(parent.get(), kProductKeyName, 0, 0);
    else
      ::RegDeleteKeyW(parent.get(), kProductKeyName);
  }
  return true;
}
