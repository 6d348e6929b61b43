// Stand-in program for process-start tests: appends one line, its own command
// line in UTF-8, to "<own path>.record" and exits with 0. A test that finds
// the file knows this very file was started, and with what.
#include <windows.h>

#include <string>

int wmain() {
  wchar_t path[MAX_PATH * 4] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4)
    return 1;
  std::wstring record_path = std::wstring(path) + L".record";
  const wchar_t* command = GetCommandLineW();
  int size = WideCharToMultiByte(CP_UTF8, 0, command, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0)
    return 1;
  std::string line(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, command, -1, &line[0], size, nullptr, nullptr);
  line.back() = '\n';  // The terminator's place ends the line.
  HANDLE file = CreateFileW(record_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 1;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  return 0;
}
