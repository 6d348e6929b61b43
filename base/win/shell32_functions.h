// The shell32 functions the launcher calls, bound at their first call.
// Importing shell32 would load it, and the libraries it brings, at every start
// (under Wine that costs milliseconds), while an ordinary start calls neither
// function: the command line is split without it unless it holds quotes, and
// the Program Files folder is asked for only when the main library is not
// beside the launcher.
#ifndef BASE_WIN_SHELL32_FUNCTIONS_H_
#define BASE_WIN_SHELL32_FUNCTIONS_H_

#include <windows.h>

namespace base {
namespace win {

using CommandLineToArgvWFunction = LPWSTR*(WINAPI*)(LPCWSTR command_line, int* count);
using SHGetFolderPathWFunction = HRESULT(WINAPI*)(HWND owner, int folder, HANDLE token,
                                                  DWORD flags, LPWSTR path);

// The system's CommandLineToArgvW and SHGetFolderPathW. The first call of
// either loads shell32 from the system folder; null when the library or the
// function cannot be had. Thread-safe.
CommandLineToArgvWFunction ShellCommandLineToArgvW();
SHGetFolderPathWFunction ShellGetFolderPathW();

}  // namespace win
}  // namespace base

#endif  // BASE_WIN_SHELL32_FUNCTIONS_H_
