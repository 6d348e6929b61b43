#include "engine/startup/process_hardening.h"

#include <stdlib.h>
#include <wchar.h>

namespace {

// Room for the longest name, "=" and the terminator.
constexpr size_t kAssignmentSize = 32;

constexpr bool EveryNameFits() {
  for (const wchar_t* name : kScrubbedEnvironmentVariables) {
    size_t length = 0;
    while (name[length])
      ++length;
    if (length + 2 > kAssignmentSize)
      return false;
  }
  return true;
}
static_assert(EveryNameFits(), "a scrubbed variable's name is too long for its assignment");

}  // namespace

LibrarySearchRestriction RestrictLibrarySearch() {
  using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
  using SetDirectory = BOOL(WINAPI*)(LPCWSTR);
  LibrarySearchRestriction result;
  // kernel32 is in every process before the program's first instruction.
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  if (!kernel)
    return result;
  auto set_default_directories = reinterpret_cast<SetDefaultDirectories>(
      ::GetProcAddress(kernel, "SetDefaultDllDirectories"));
  if (set_default_directories)
    result.system_folder_only = set_default_directories(LOAD_LIBRARY_SEARCH_SYSTEM32) != FALSE;
  // Still worth doing with the above in force: it also covers a library that
  // asks for the classic search order explicitly.
  auto set_directory =
      reinterpret_cast<SetDirectory>(::GetProcAddress(kernel, "SetDllDirectoryW"));
  if (set_directory)
    result.current_folder_removed = set_directory(L"") != FALSE;
  return result;
}

void ScrubEnvironment() {
  for (const wchar_t* name : kScrubbedEnvironmentVariables) {
    // "NAME=" removes the variable from the C runtime's narrow and wide
    // copies (OpenSSL reads through getenv) and from the process block
    // (libcurl asks the system). A fixed buffer: nothing of the program's
    // own runtime may be needed this early.
    wchar_t assignment[kAssignmentSize] = {};
    wcscpy(assignment, name);
    wcscat(assignment, L"=");
    _wputenv(assignment);
    // Whatever the runtime did, the block itself loses the variable too.
    ::SetEnvironmentVariableW(name, nullptr);
  }
}
