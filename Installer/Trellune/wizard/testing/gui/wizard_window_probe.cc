// Tells the GUI tests what the shell knows of the wizard's window and what
// X cannot show without a window manager: whether a window of class
// "Trellune" exists, is minimised, and its title. Prints one line:
//   found=<0|1> iconic=<0|1> title=<title in UTF-8>
#include <windows.h>

#include <stdio.h>

int wmain() {
  HWND window = FindWindowW(L"Trellune", nullptr);
  wchar_t title[128] = {};
  char utf8[512] = {};
  if (window != nullptr) {
    GetWindowTextW(window, title, 128);
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof(utf8), nullptr, nullptr);
  }
  printf("found=%d iconic=%d title=%s\n", window != nullptr ? 1 : 0,
         window != nullptr && IsIconic(window) ? 1 : 0, utf8);
  return 0;
}
