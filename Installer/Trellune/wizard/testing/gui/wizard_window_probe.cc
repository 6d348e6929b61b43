// Tells the GUI tests what the shell knows of the wizard's window and what
// X cannot show without a window manager: whether a window of class
// "Trellune" exists, is minimised, its DPI and client size and its title.
// Prints one line:
//   found=<0|1> iconic=<0|1> dpi=<n> client=<w>x<h> title=<UTF-8>
#include <windows.h>

#include <stdio.h>

namespace {

int WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  const auto get_dpi = reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  return get_dpi != nullptr ? static_cast<int>(get_dpi(window)) : 0;
}

}  // namespace

int wmain() {
  // Aware of the DPI, so that Windows tells the window's own pixels rather
  // than the 96 DPI view an unaware program gets.
  SetProcessDPIAware();
  HWND window = FindWindowW(L"Trellune", nullptr);
  wchar_t title[128] = {};
  char utf8[512] = {};
  RECT client = {};
  if (window != nullptr) {
    GetWindowTextW(window, title, 128);
    WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof(utf8), nullptr, nullptr);
    GetClientRect(window, &client);
  }
  printf("found=%d iconic=%d dpi=%d client=%dx%d title=%s\n", window != nullptr ? 1 : 0,
         window != nullptr && IsIconic(window) ? 1 : 0, window != nullptr ? WindowDpi(window) : 0,
         static_cast<int>(client.right), static_cast<int>(client.bottom), utf8);
  return 0;
}
