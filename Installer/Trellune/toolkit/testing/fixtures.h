// Access to the archives the test program carries as resources (written by
// testing/make_zip_fixtures.py at build time).
#ifndef TRELLUNE_TOOLKIT_TESTING_FIXTURES_H_
#define TRELLUNE_TOOLKIT_TESTING_FIXTURES_H_

#include <windows.h>

#include <string>

namespace toolkit_testing {

// The fixture file |name| ("py_stored.zip"), or empty when missing.
inline std::string Fixture(const std::wstring& name) {
  std::wstring resource;
  for (wchar_t c : name) resource += (c == L'.') ? L'_' : static_cast<wchar_t>(towupper(c));
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, resource.c_str(), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return std::string();
  const char* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return std::string(bytes, SizeofResource(module, found));
}

}  // namespace toolkit_testing

#endif  // TRELLUNE_TOOLKIT_TESTING_FIXTURES_H_
