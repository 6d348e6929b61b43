// Stand-in program for process-start tests: appends one line, its own command
// line in UTF-8, to "<own path>.record" and exits with 0. A test that finds
// the file knows this very file was started, and with what.
#include <windows.h>

#include <string>

#include "engine/util/scoped_win.h"
#include "engine/util/text_encoding.h"

int wmain() {
  wchar_t path[MAX_PATH * 4] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  if (length == 0 || length >= MAX_PATH * 4)
    return 1;
  std::wstring record_path = std::wstring(path) + L".record";
  const std::string line = WideToUtf8(GetCommandLineW()) + "\n";
  ScopedHandle file(CreateFileW(record_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    return 1;
  DWORD written = 0;
  WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  return 0;
}
