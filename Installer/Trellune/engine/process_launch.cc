#include "engine/process_launch.h"

#include <shlwapi.h>

#include <vector>

#include "engine/util/scoped_win.h"

namespace {
// The longest command line CreateProcessW accepts, terminator included.
constexpr size_t kMaxCommandLine = 32768;
// The longest path GetModuleFileNameW can report.
constexpr DWORD kMaxModulePath = 32768;
}  // namespace

std::wstring BuildLaunchCommandLine(const std::wstring& program, const wchar_t* arguments) {
  // Quoted, so that a program under a folder with blanks such as
  // "C:\Program Files\..." is never read as "C:\Program" plus arguments.
  std::wstring command = L"\"" + program + L"\"";
  if (arguments) {
    command += L' ';
    command += arguments;
  }
  return command;
}

DWORD LaunchProcess(const std::wstring& program, const wchar_t* arguments, bool show,
                    const wchar_t* current_folder) {
  if (program.empty() || program.find(L'"') != std::wstring::npos)
    return ERROR_INVALID_PARAMETER;
  const std::wstring command = BuildLaunchCommandLine(program, arguments);
  // A longer text would be cut by a fixed buffer and start the program with
  // other arguments than asked; refuse it instead.
  if (command.size() + 1 > kMaxCommandLine)
    return ERROR_INVALID_PARAMETER;
  // CreateProcessW may write into the command line, so it gets its own copy.
  std::vector<wchar_t> buffer(command.begin(), command.end());
  buffer.push_back(L'\0');

  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.wShowWindow = show ? SW_SHOW : SW_HIDE;
  PROCESS_INFORMATION info = {};
  // The application name pins the exact file; the quoted command line is what
  // the new program sees as its arguments.
  if (!CreateProcessW(program.c_str(), buffer.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      current_folder, &startup, &info)) {
    return GetLastError();
  }
  // Nobody waits for the new process; keeping its handles would only leak them.
  ScopedHandle thread(info.hThread);
  ScopedHandle process(info.hProcess);
  return 0;
}

std::wstring GetModulePath() {
  // Grown until the whole path fits: a cut path would name another file.
  std::vector<wchar_t> path(1024, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return std::wstring();
    if (length < path.size())
      return std::wstring(path.data(), length);
    if (path.size() >= kMaxModulePath)
      return std::wstring();
    path.assign(path.size() * 2, L'\0');
  }
}

std::wstring GetModuleFolder() {
  std::wstring path = GetModulePath();
  if (path.empty())
    return path;
  wchar_t* name = PathFindFileNameW(&path[0]);
  if (name != path.data() && (name[-1] == L'\\' || name[-1] == L'/'))
    name[-1] = L'\0';
  else
    *name = L'\0';
  return std::wstring(path.data());
}
