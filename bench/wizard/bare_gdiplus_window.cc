// The baseline of the wizard benchmark: a bare Win32 window of the wizard's
// size that paints one frame with GDI+ (a filled client area) and nothing
// else: no skin, no layout, no controls. With the argument "com" it first
// initialises COM, as the wizard must, for a second comparison.
#include <windows.h>
#include <objbase.h>
#include <wchar.h>

#include <algorithm>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      Gdiplus::Graphics graphics(dc);
      Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0x2F, 0x6F, 0xEB));
      graphics.FillRectangle(&brush, 0, 0, client.right, client.bottom);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, msg, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int) {
  const bool with_com = command_line != nullptr && wcsstr(command_line, L"com") != nullptr;
  if (with_com && FAILED(CoInitialize(nullptr))) return 1;
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);

  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_DBLCLKS;
  window_class.lpfnWndProc = WindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window_class.lpszClassName = L"BenchBareWindow";
  RegisterClassExW(&window_class);
  // The wizard's size, centred the way the wizard centres itself.
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = 600, height = 420;
  HWND window = CreateWindowExW(0, L"BenchBareWindow", L"Baseline", WS_POPUP | WS_SYSMENU,
                                (work.left + work.right - width) / 2,
                                (work.top + work.bottom - height) / 2, width, height, nullptr,
                                nullptr, instance, nullptr);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  Gdiplus::GdiplusShutdown(token);
  if (with_com) CoUninitialize();
  return 0;
}
