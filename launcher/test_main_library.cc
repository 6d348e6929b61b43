// A stand-in for the product's main library, built for the launcher's tests
// only. It records what the launcher handed it, one "key=value" line each, to
// the file named by POMERIX_TEST_RECORD, so that a test can check from outside
// what a real Pomerix.exe did. Built in variants without one export or the
// other (TEST_LIBRARY_NO_ENTRY, TEST_LIBRARY_NO_RELAUNCH).

#include <windows.h>
#include <objbase.h>

#include <string>

namespace {

// Helpers marked maybe_unused serve the entry, which one variant leaves out.
[[maybe_unused]] std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr,
                      nullptr);
  return out;
}

void Record(const std::string& line) {
  wchar_t path[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"POMERIX_TEST_RECORD", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::string text = line + "\n";
  DWORD written;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

[[maybe_unused]] std::wstring OwnFile() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Record), &self);
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
  return std::wstring(path, length);
}

[[maybe_unused]] std::wstring CurrentDirectory() {
  wchar_t path[MAX_PATH];
  DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
  return std::wstring(path, length);
}

// "unset", or "set:" followed by the value (possibly empty).
[[maybe_unused]] std::wstring RecoverVersion() {
  wchar_t value[256];
  SetLastError(ERROR_SUCCESS);
  DWORD length = GetEnvironmentVariableW(L"RECOVER_VERSION", value, 256);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return L"unset";
  return L"set:" + std::wstring(value, length < 256 ? length : 0);
}

// Whether COM was already initialised on this thread by the caller.
[[maybe_unused]] const char* ComState() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (hr == RPC_E_CHANGED_MODE) return "initialised-other-mode";
  CoUninitialize();
  return hr == S_FALSE ? "initialised" : "not-initialised";
}

}  // namespace

#ifndef TEST_LIBRARY_NO_ENTRY
extern "C" __declspec(dllexport) int __cdecl QuorvelMain(HINSTANCE instance) {
  Record("call=entry");
  Record(std::string("instance=") + (instance == GetModuleHandleW(nullptr) ? "launcher" : "other"));
  Record("module=" + ToUtf8(OwnFile()));
  Record("cwd=" + ToUtf8(CurrentDirectory()));
  Record("recover_version=" + ToUtf8(RecoverVersion()));
  Record(std::string("com=") + ComState());
  return 7;
}
#endif

#ifndef TEST_LIBRARY_NO_RELAUNCH
extern "C" __declspec(dllexport) void __cdecl RelaunchChromeBrowserWithNewCommandLineIfNeeded() {
  Record("call=relaunch");
}
#endif
