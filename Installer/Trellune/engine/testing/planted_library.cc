// A library that an attacker could plant where a program looks for one, for
// the library-loading tests: copied under the name of a library the program
// loads (gdiplus.dll, dbghelp.dll, ...), it writes the path of the program
// that loaded it to "<its own path>.loaded" when loaded, and then refuses to
// load (a loader that picked it up fails there, which the test does not need
// to tell apart). The file's existence is the proof that it was loaded.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH)
    return TRUE;
  wchar_t own[MAX_PATH + 8] = {};
  const DWORD length = GetModuleFileNameW(instance, own, MAX_PATH);
  if (length == 0 || length >= MAX_PATH)
    return FALSE;
  lstrcatW(own, L".loaded");
  wchar_t program[MAX_PATH] = {};
  const DWORD program_length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  HANDLE record = CreateFileW(own, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (record != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(record, program, program_length * sizeof(wchar_t), &written, nullptr);
    CloseHandle(record);
  }
  return FALSE;
}
