#include "engine/shell_folders.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

std::wstring GetProgramFilesFolder() {
  // The 32-bit program lives under the x86 program files folder on 64-bit
  // Windows; IsWow64Process is looked up because older systems lack it.
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  BOOL wow64 = FALSE;
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  auto is_wow64 = kernel ? reinterpret_cast<IsWow64ProcessFn>(
                               GetProcAddress(kernel, "IsWow64Process"))
                         : nullptr;
  if (is_wow64 && !is_wow64(GetCurrentProcess(), &wow64))
    wow64 = FALSE;
  wchar_t path[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, path,
                               wow64 ? CSIDL_PROGRAM_FILESX86 : CSIDL_PROGRAM_FILES, FALSE)) {
    return std::wstring();
  }
  return path;
}

std::wstring GetLocalAppDataFolder() {
  wchar_t path[1024] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, path)))
    return std::wstring();
  // Not created when missing: the folder is named by the user's own registry
  // and this process runs elevated (a profile always has it).
  return path;
}

bool CreateDirectoryTree(const std::wstring& path) {
  if (path.empty())
    return false;
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES)
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;

  size_t separator = path.find_last_of(L"\\/");
  if (separator != std::wstring::npos &&
      !CreateDirectoryTree(path.substr(0, separator))) {
    return false;
  }
  if (CreateDirectoryW(path.c_str(), nullptr))
    return true;
  // Another process may have made it in the meantime.
  if (GetLastError() != ERROR_ALREADY_EXISTS)
    return false;
  attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
