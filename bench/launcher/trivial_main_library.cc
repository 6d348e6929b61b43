// A main library that does nothing: the launcher benchmark times the launcher,
// not the application.

#include <windows.h>

extern "C" __declspec(dllexport) int __cdecl QuorvelMain(HINSTANCE) {
  return 0;
}

extern "C" __declspec(dllexport) void __cdecl RelaunchChromeBrowserWithNewCommandLineIfNeeded() {}
