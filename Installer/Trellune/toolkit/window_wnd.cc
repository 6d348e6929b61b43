/*
 * Ties a native window to a CWindowWnd object. Create registers the subclass's window class and
 * passes `this` as the creation parameter. WindowProc stores that pointer in GWLP_USERDATA at
 * WM_NCCREATE and routes each later message to the virtual HandleMessage. At WM_NCDESTROY, and in
 * the destructor, the pointer is cleared before the object may go, so no message reaches a dead
 * object.
 */
#include "toolkit/window_wnd.h"

#include "toolkit/resource_source.h"

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) {
    // The object goes first: the procedure must not reach it any more.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

bool CWindowWnd::RegisterWindowClass() {
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = GetClassStyle();
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = CResourceSource::GetInstance();
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = GetWindowClassName();
  if (RegisterClassExW(&wc) != 0) return true;
  // An existing registration counts as success, so a second window or a second Create of the same
  // class reuses it.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CWindowWnd::Create(HWND parent, const wchar_t* title, DWORD style, DWORD ex_style, int x,
                        int y, int cx, int cy, HMENU menu) {
  if (!RegisterWindowClass()) return nullptr;
  // WindowProc already sets hwnd_ at WM_NCCREATE, so handlers run during creation see it; this
  // stores the same handle, or null when creation fails.
  hwnd_ = CreateWindowExW(ex_style, GetWindowClassName(), title, style, x, y, cx, cy, parent, menu,
                          CResourceSource::GetInstance(), this);
  return hwnd_;
}

void CWindowWnd::ShowWindow(bool show, bool take_focus) {
  if (hwnd_ == nullptr) return;
  ::ShowWindow(hwnd_, show ? (take_focus ? SW_SHOW : SW_SHOWNOACTIVATE) : SW_HIDE);
}

void CWindowWnd::Close() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void CWindowWnd::CenterWindow() {
  if (hwnd_ == nullptr) return;
  RECT window;
  GetWindowRect(hwnd_, &window);
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTONEAREST), &info)) return;
  const RECT& area = info.rcWork;
  int width = window.right - window.left;
  int height = window.bottom - window.top;
  // Example: work area 0..1920 and width 800 give x = (1920 - 800) / 2 = 560.
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  // Clamped so that the top-left corner (and, when it fits, the whole
  // window) stays on the work area.
  if (x + width > area.right) x = area.right - width;
  if (y + height > area.bottom) y = area.bottom - height;
  // The left and top clamps come last, so a window larger than the work area ends at its top-left
  // corner: area 0..1024 and width 1200 give x = -88, then -176, then 0.
  if (x < area.left) x = area.left;
  if (y < area.top) y = area.top;
  SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CWindowWnd::SendMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return ::SendMessageW(hwnd_, msg, wparam, lparam);
}

LRESULT CWindowWnd::PostMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return ::PostMessageW(hwnd_, msg, wparam, lparam);
}

LRESULT CWindowWnd::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd_, msg, wparam, lparam);
}

void CWindowWnd::OnFinalMessage(HWND /*hwnd*/) {}

LRESULT CALLBACK CWindowWnd::WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  CWindowWnd* self = nullptr;
  if (msg == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    self = static_cast<CWindowWnd*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    // Messages that arrive before WM_NCCREATE find no pointer and go to DefWindowProcW below.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  } else {
    self = reinterpret_cast<CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (self == nullptr) return DefWindowProcW(hwnd, msg, wparam, lparam);

  if (msg == WM_NCDESTROY) {
    // Default processing runs before the pointer is cleared, and OnFinalMessage runs last, so the
    // object may delete itself with nothing left pointing at it.
    LRESULT result = DefWindowProcW(hwnd, msg, wparam, lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    self->OnFinalMessage(hwnd);
    return result;
  }
  // C++ exceptions cannot cross the system's frames between DispatchMessage
  // and this procedure, so a handler's exception is swallowed here: that
  // message ends and the window goes on.
  try {
    return self->HandleMessage(msg, wparam, lparam);
  } catch (...) {
    return 0;
  }
}
