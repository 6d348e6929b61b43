// Stand-in for the system's regsvr32 in the plug-in tests: placed as
// "regsvr32.exe" in a test system folder, it writes its command line, the
// show state it was started with and its current folder to
// "<own path>.record" (UTF-8, three lines) and exits with 0, registering
// nothing.
#include <windows.h>

#include <string>

#include "engine/util/scoped_win.h"
#include "engine/util/text_encoding.h"

int wmain() {
  wchar_t path[MAX_PATH * 4] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4)
    return 1;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
  wchar_t current[MAX_PATH * 4] = {};
  GetCurrentDirectoryW(MAX_PATH * 4, current);
  std::wstring record = std::wstring(GetCommandLineW()) + L"\nshow=" + std::to_wstring(show) +
                        L"\ncwd=" + current + L"\n";

  const std::string text = WideToUtf8(record);
  ScopedHandle file(CreateFileW((std::wstring(path) + L".record").c_str(), GENERIC_WRITE, 0,
                                nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return 1;
  DWORD written = 0;
  WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  return 0;
}
