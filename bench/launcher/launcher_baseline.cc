// The least a launcher can do: load "Framework.dll" from its own folder, call
// its entry and then its relaunch export. Timed against Pomerix.exe. Built a
// second time with BASELINE_INITIALISES_COM, which first makes COM ready on the
// thread as the main library may expect; that shows how much of the launcher's
// cost is COM start-up rather than its own work.

#include <windows.h>
#include <objbase.h>

#include <string>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
#ifdef BASELINE_INITIALISES_COM
  CoInitialize(nullptr);
#endif
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return 0;
  std::wstring file(path, length);
  file = file.substr(0, file.rfind(L'\\') + 1) + L"Framework.dll";
  HMODULE library = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library) return 0;
  using EntryFunc = int(__cdecl*)(HINSTANCE);
  using RelaunchFunc = void(__cdecl*)();
  if (auto entry = reinterpret_cast<EntryFunc>(GetProcAddress(library, "QuorvelMain"))) entry(instance);
  if (auto relaunch = reinterpret_cast<RelaunchFunc>(
          GetProcAddress(library, "RelaunchChromeBrowserWithNewCommandLineIfNeeded")))
    relaunch();
  return 0;
}
