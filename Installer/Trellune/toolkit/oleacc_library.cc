/*
 * Fills one OleaccLibrary with three functions from oleacc.dll and oleaut32.dll, each loaded by
 * full path from the system folder. GetOleaccLibrary does this once and hands out the result only
 * when all three were found.
 */
#include "toolkit/oleacc_library.h"

#include <string>

namespace toolkit {
namespace {

// |name| from the system folder only: a copy beside the program must not
// stand in for it.
HMODULE LoadSystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // A length of 0 means failure. A length of MAX_PATH or more means the buffer was too small and
  // holds no path.
  if (length == 0 || length >= MAX_PATH) return nullptr;
  std::wstring path(folder, length);
  path += L'\\';
  path += name;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

template <class F>
bool Bind(HMODULE module, const char* name, F* function) {
  *function = module != nullptr
                  ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
  return *function != nullptr;
}

bool Load(OleaccLibrary* library) {
  HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
  HMODULE oleaut = LoadSystemLibrary(L"oleaut32.dll");
  // The && chain stops at the first missing function, and a module that did not load gives null.
  return Bind(oleacc, "LresultFromObject", &library->lresult_from_object) &&
         Bind(oleacc, "CreateStdAccessibleObject", &library->create_std_accessible_object) &&
         Bind(oleaut, "SysAllocString", &library->sys_alloc_string);
}

}  // namespace

const OleaccLibrary* GetOleaccLibrary() {
  static OleaccLibrary library;
  // A static local is initialised once, so Load runs at the first call only and a failure is never
  // retried.
  static const bool loaded = Load(&library);
  return loaded ? &library : nullptr;
}

}  // namespace toolkit
