#include "base/win/shell32_functions.h"

namespace base {
namespace win {

namespace {

// shell32 from the system folder, never from the launcher's own folder or the
// current directory, loaded once; null when that failed.
HMODULE Shell32() {
  static const HMODULE module = []() -> HMODULE {
    constexpr wchar_t kName[] = L"\\shell32.dll";
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + sizeof(kName) / sizeof(kName[0]) > MAX_PATH) return nullptr;
    lstrcpyW(path + length, kName);
    return LoadLibraryW(path);
  }();
  return module;
}

template <typename Function>
Function Bind(const char* name) {
  HMODULE module = Shell32();
  if (module == nullptr) return nullptr;
  // Through a function pointer without arguments, the one type every function
  // pointer converts to and from without a warning.
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

CommandLineToArgvWFunction ShellCommandLineToArgvW() {
  static const CommandLineToArgvWFunction function =
      Bind<CommandLineToArgvWFunction>("CommandLineToArgvW");
  return function;
}

SHGetFolderPathWFunction ShellGetFolderPathW() {
  static const SHGetFolderPathWFunction function =
      Bind<SHGetFolderPathWFunction>("SHGetFolderPathW");
  return function;
}

}  // namespace win
}  // namespace base
