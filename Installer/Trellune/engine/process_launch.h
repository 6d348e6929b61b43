// Starting other programs without waiting for them, and the running
// executable's folder.
#ifndef TRELLUNE_ENGINE_PROCESS_LAUNCH_H_
#define TRELLUNE_ENGINE_PROCESS_LAUNCH_H_

#include <windows.h>

#include <string>

// Starts |program| (a program path only, never a whole command line: switches
// go in |arguments|) with |arguments| (may be null; an empty, non-null text still
// adds the separating blank) and returns at once; the new process inherits
// the caller's handles and environment, and its current folder is
// |current_folder| (null: the caller's). |show| selects
// SW_SHOW, else SW_HIDE. The program path is always quoted in the command line
// and also passed as the application name, so a path with blanks can never
// start a different program. Returns 0 when the process was created, else the
// system error code (ERROR_INVALID_PARAMETER for an empty program, a program
// containing a double quote, or a command line longer than Windows accepts). The new process's handles are closed.
DWORD LaunchProcess(const std::wstring& program, const wchar_t* arguments, bool show,
                    const wchar_t* current_folder = nullptr);

// The command line LaunchProcess passes: |program| in double quotes, then one
// blank and |arguments| when |arguments| is not null.
std::wstring BuildLaunchCommandLine(const std::wstring& program, const wchar_t* arguments);

// The full path of the running executable; empty when the module file name
// cannot be obtained.
std::wstring GetModulePath();

// The folder of the running executable, without a trailing separator; empty
// when the module file name cannot be obtained.
std::wstring GetModuleFolder();

#endif  // TRELLUNE_ENGINE_PROCESS_LAUNCH_H_
