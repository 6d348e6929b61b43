#include "toolkit/paint_manager_ui.h"

#include <windowsx.h>

#include <algorithm>

#include "toolkit/accessibility.h"
#include "toolkit/attribute_parser.h"
#include "toolkit/control_ui.h"
#include "toolkit/dib_picture.h"
#include "toolkit/gdiplus_include.h"
#include "toolkit/render_engine.h"

namespace {

// Focusable controls in tree order (depth first), for Tab navigation.
void CollectFocusable(CControlUI* control, std::vector<CControlUI*>* out) {
  if (control == nullptr || !control->IsVisible()) return;
  if (control->IsFocusable() && control->IsEnabled()) out->push_back(control);
  for (int i = 0; i < control->GetCount(); ++i) CollectFocusable(control->GetItemAt(i), out);
}

// The DPI of |hwnd|. GetDpiForWindow (Windows 10 1607 on) follows the
// monitor the window is on; older systems have one DPI for all monitors,
// which is the screen's.
int WindowDpi(HWND hwnd) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto get_dpi_for_window = reinterpret_cast<GetDpiForWindowFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (get_dpi_for_window != nullptr) {
    const UINT dpi = get_dpi_for_window(hwnd);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

bool SystemHighContrast() {
  HIGHCONTRASTW contrast = {};
  contrast.cbSize = sizeof(contrast);
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() {
  CControlUI* root = root_;
  root_ = nullptr;
  delete root;
}

void CPaintManagerUI::Init(HWND hwnd) {
  hwnd_ = hwnd;
  if (hwnd_ == nullptr) return;
  dpi_ = WindowDpi(hwnd_);
  high_contrast_ = SystemHighContrast();
}

RECT CPaintManagerUI::Scale(const RECT& rect) const {
  return RECT{Scale(rect.left), Scale(rect.top), Scale(rect.right), Scale(rect.bottom)};
}

void CPaintManagerUI::SetDpi(int dpi) {
  if (dpi < 1 || dpi == dpi_) return;
  dpi_ = dpi;
  NeedUpdate();
}

void CPaintManagerUI::SetHighContrast(bool on) {
  if (on == high_contrast_) return;
  high_contrast_ = on;
  MarkAllStale();
  InvalidateWindow(nullptr);
}

void CPaintManagerUI::ApplyInitSize() {
  if (hwnd_ == nullptr || init_size_.cx <= 0 || init_size_.cy <= 0) return;
  // The layout declares the client size; the window has no frame, so the
  // window size is the same.
  const SIZE size = GetInitSize();
  SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (root == nullptr) return false;
  if (root_ != nullptr && root_ != root) {
    CControlUI* old = root_;
    root_ = nullptr;
    delete old;
  }
  root_ = root;
  need_update_ = true;
  MarkAllStale();
  root_->SetManager(this, nullptr, true);
  ApplyInitSize();
  InvalidateWindow(nullptr);
  return true;
}

CControlUI* CPaintManagerUI::FindControl(const std::wstring& name) const {
  auto found = names_.find(name);
  return found == names_.end() ? nullptr : found->second;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) {
  if (root_ == nullptr) return nullptr;
  UpdateLayout();
  return root_->FindControlAt(pt);
}

void CPaintManagerUI::RegisterName(CControlUI* control) {
  if (control->GetName().empty()) return;
  names_.emplace(control->GetName(), control);  // the first of a name stays
}

void CPaintManagerUI::UnregisterName(CControlUI* control, const std::wstring& name) {
  auto found = names_.find(name);
  if (found != names_.end() && found->second == control) names_.erase(found);
}

void CPaintManagerUI::ReapControl(CControlUI* control) {
  UnregisterName(control, control->GetName());
  if (hot_ == control) hot_ = nullptr;
  if (pushed_ == control) pushed_ = nullptr;
  if (focus_ == control) focus_ = nullptr;
}

void CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end())
    notifiers_.push_back(notifier);
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  auto found = std::find(notifiers_.begin(), notifiers_.end(), notifier);
  if (found == notifiers_.end()) return false;
  notifiers_.erase(found);
  return true;
}

void CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
  if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end())
    filters_.push_back(filter);
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
  auto found = std::find(filters_.begin(), filters_.end(), filter);
  if (found == filters_.end()) return false;
  filters_.erase(found);
  return true;
}

void CPaintManagerUI::SendNotify(CControlUI* sender, const wchar_t* type, WPARAM wparam,
                                 LPARAM lparam) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = sender;
  msg.wParam = wparam;
  msg.lParam = lparam;
  // A notifier may unregister itself or others while it handles the
  // notification; walk a copy and skip whoever left.
  std::vector<INotifyUI*> receivers = notifiers_;
  for (INotifyUI* receiver : receivers) {
    if (std::find(notifiers_.begin(), notifiers_.end(), receiver) == notifiers_.end()) continue;
    receiver->Notify(msg);
  }
}

void CPaintManagerUI::Invalidate(const RECT& rect) {
  MarkStale(rect);
  if (!laying_out_) InvalidateWindow(&rect);
}

void CPaintManagerUI::NeedUpdate() {
  need_update_ = true;
  MarkAllStale();
  InvalidateWindow(nullptr);
}

void CPaintManagerUI::InvalidateWindow(const RECT* rect) {
  if (hwnd_ == nullptr) return;
  if (repaint_batches_ == 0) {
    InvalidateRect(hwnd_, rect, FALSE);
  } else if (rect == nullptr) {
    batched_whole_window_ = true;
  } else if (IsRectEmpty(&batched_)) {
    batched_ = *rect;
  } else {
    RECT both;
    UnionRect(&both, &batched_, rect);
    batched_ = both;
  }
}

void CPaintManagerUI::EndRepaintBatch() {
  if (--repaint_batches_ > 0) return;
  const bool whole_window = batched_whole_window_;
  const RECT gathered = batched_;
  batched_whole_window_ = false;
  batched_ = RECT{};
  if (whole_window) {
    InvalidateWindow(nullptr);
  } else if (!IsRectEmpty(&gathered)) {
    InvalidateWindow(&gathered);
  }
}

void CPaintManagerUI::MarkStale(const RECT& rect) {
  if (IsRectEmpty(&stale_)) {
    stale_ = rect;
  } else {
    RECT both;
    UnionRect(&both, &stale_, &rect);
    stale_ = both;
  }
}

void CPaintManagerUI::MarkAllStale() {
  // Larger than any client area.
  stale_ = RECT{-0x1000000, -0x1000000, 0x1000000, 0x1000000};
}

void CPaintManagerUI::UpdateLayout() {
  if (!need_update_ || root_ == nullptr || hwnd_ == nullptr) return;
  need_update_ = false;
  RECT client;
  GetClientRect(hwnd_, &client);
  // Whatever asked for this layout marked the whole window stale and
  // invalid, and it stays so until the paint that lays it out: the controls
  // invalidating themselves as they take their places would only tell the
  // system again, one call each, and from inside a paint would ask for a
  // second one.
  laying_out_ = true;
  root_->SetPos(client);
  laying_out_ = false;
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == focus_) return;
  CControlUI* old = focus_;
  focus_ = control;
  if (old != nullptr) {
    TEventUI event;
    event.type = UiEvent::kKillFocus;
    old->DoEvent(event);
  }
  if (control != nullptr) {
    TEventUI event;
    event.type = UiEvent::kSetFocus;
    control->DoEvent(event);
    if (hwnd_ != nullptr && ::GetFocus() == hwnd_)
      toolkit::NotifyAccessibleEvent(control, EVENT_OBJECT_FOCUS);
  }
}

bool CPaintManagerUI::MoveFocus(bool forward) {
  std::vector<CControlUI*> order;
  CollectFocusable(root_, &order);
  if (order.empty()) return false;
  auto current = std::find(order.begin(), order.end(), focus_);
  size_t index;
  if (current == order.end()) {
    index = forward ? 0 : order.size() - 1;
  } else {
    size_t at = static_cast<size_t>(current - order.begin());
    index = forward ? (at + 1) % order.size() : (at + order.size() - 1) % order.size();
  }
  show_focus_ = true;
  SetFocus(order[index]);
  return true;
}

bool CPaintManagerUI::SetWindowAttribute(const std::wstring& name, const std::wstring& value) {
  static const toolkit::AttributeEntry<CPaintManagerUI> kTable[] = {
      {L"size", [](CPaintManagerUI* pm, const std::wstring& v) { toolkit::ParseSize(v, &pm->init_size_); }},
      {L"caption", [](CPaintManagerUI* pm, const std::wstring& v) { toolkit::ParseRect(v, &pm->caption_); }},
  };
  return toolkit::ApplyFromTable(kTable, this, name, value);
}

bool CPaintManagerUI::IsCaptionPoint(POINT pt) {
  if (hwnd_ == nullptr || caption_.bottom <= 0) return false;
  RECT client;
  GetClientRect(hwnd_, &client);
  const RECT caption = GetCaptionRect();
  RECT area = {client.left + caption.left, client.top + caption.top, client.right - caption.right,
               client.top + caption.bottom};
  if (!PtInRect(&area, pt)) return false;
  CControlUI* control = FindControl(pt);
  return control == nullptr || !control->IsMouseActive();
}

bool CPaintManagerUI::PreMessageHandler(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  std::vector<IMessageFilterUI*> filters = filters_;
  for (IMessageFilterUI* filter : filters) {
    if (std::find(filters_.begin(), filters_.end(), filter) == filters_.end()) continue;
    bool handled = false;
    LRESULT value = filter->MessageHandler(msg, wparam, lparam, handled);
    if (handled) {
      result = value;
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::SetHot(CControlUI* control) {
  if (control == hot_) return;
  CControlUI* old = hot_;
  hot_ = control;
  TEventUI event;
  if (old != nullptr) {
    event.type = UiEvent::kMouseLeave;
    old->DoEvent(event);
  }
  if (control != nullptr) {
    event.type = UiEvent::kMouseEnter;
    control->DoEvent(event);
  }
}

void CPaintManagerUI::PaintIntoOffscreen(HDC window_dc, const RECT& client, const RECT& paint) {
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const SIZE size = offscreen_.size();
  if (size.cx != width || size.cy != height) {
    // The controls draw onto the buffer (GDI+, and GDI where that gives the
    // same pixels) and the result goes to the window in one blit, so
    // nothing flickers. A new buffer shows nothing yet.
    if (!offscreen_.Create(window_dc, width, height)) return;
    MarkAllStale();
  }
  // Only the part of the paint area that the bitmap lacks is painted again;
  // the rest is already there.
  RECT stale_in_client, redraw;
  IntersectRect(&stale_in_client, &stale_, &client);
  if (!IntersectRect(&redraw, &stale_in_client, &paint)) return;
  // Cleared first: what a control invalidates while painting stays stale.
  if (EqualRect(&redraw, &stale_in_client)) stale_ = RECT{};
  // The bitmap stays opaque: white underneath whatever the controls draw
  // (GDI writes it directly; GDI+ would compose it).
  ::FillRect(offscreen_.dc(), &redraw, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Gdiplus::Graphics g(offscreen_.dc());
  // Pictures arrive already scaled to their cells (see CRenderEngine), so the
  // fastest sampling draws them unchanged.
  g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  CRenderEngine::ScopedGdiTarget gdi_target(g, redraw);
  root_->DoPaint(g, redraw);
}

void CPaintManagerUI::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  if (dc == nullptr) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  UpdateLayout();
  if (!IsRectEmpty(&client) && root_ != nullptr && toolkit::EnsureGdiplus()) {
    PaintIntoOffscreen(dc, client, ps.rcPaint);
    if (offscreen_.dc() != nullptr) {
      BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
             ps.rcPaint.bottom - ps.rcPaint.top, offscreen_.dc(), ps.rcPaint.left,
             ps.rcPaint.top, SRCCOPY);
    }
  }
  EndPaint(hwnd_, &ps);
}

bool CPaintManagerUI::MessageHandler(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (hwnd_ == nullptr) return false;
  result = 0;
  if (toolkit::HandleAccessibilityMessage(this, msg, wparam, lparam, &result)) return true;
  const POINT pt = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  switch (msg) {
    case WM_ERASEBKGND:
      result = 1;  // the paint covers everything
      return true;
    case WM_PAINT:
      Paint();
      return true;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
      return true;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      SetHighContrast(SystemHighContrast());
      return false;
    case WM_SIZE:
      OnSize();
      return false;
    case WM_MOUSEMOVE:
      OnMouseMove(pt);
      return false;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      return OnButtonDown(pt);
    case WM_LBUTTONUP:
      return OnButtonUp(pt);
    case WM_CAPTURECHANGED:
      OnCaptureChanged(reinterpret_cast<HWND>(lparam));
      return false;
    case WM_KEYDOWN:
      return OnKeyDown(wparam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      OnWindowFocus(msg == WM_SETFOCUS);
      return false;
    default:
      return false;
  }
}

// The handlers are inline: MessageHandler is the one caller of each, and the
// compiler folds them into it, so that splitting the switch costs the
// uninstaller no size.
inline void CPaintManagerUI::OnDpiChanged(int dpi, const RECT* proposed) {
  // The window moved to a monitor of another scale: the layout follows and
  // the window takes the place and size the system proposes.
  SetDpi(dpi);
  if (proposed != nullptr) {
    SetWindowPos(hwnd_, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                 proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

inline void CPaintManagerUI::OnSize() {
  need_update_ = true;
  MarkAllStale();
  InvalidateWindow(nullptr);
}

inline void CPaintManagerUI::OnMouseMove(POINT pt) {
  if (!tracking_mouse_) {
    TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd_, 0};
    tracking_mouse_ = TrackMouseEvent(&track) != FALSE;
  }
  CControlUI* control = FindControl(pt);
  // While a button is held, only the pressed control can be hot.
  if (pushed_ != nullptr && control != pushed_) control = nullptr;
  SetHot(control);
}

inline void CPaintManagerUI::OnMouseLeave() {
  tracking_mouse_ = false;
  if (pushed_ == nullptr) SetHot(nullptr);
}

namespace {

// Hands |control| a mouse event of |type| at |pt| (client coordinates).
void SendPointerEvent(CControlUI* control, UiEvent type, POINT pt) {
  TEventUI event;
  event.type = type;
  event.pt = pt;
  control->DoEvent(event);
}

}  // namespace

inline bool CPaintManagerUI::OnButtonDown(POINT pt) {
  CControlUI* control = FindControl(pt);
  if (control == nullptr) return false;
  ::SetFocus(hwnd_);
  SetCapture(hwnd_);
  pushed_ = control;
  SetHot(control);
  if (control->IsFocusable()) {
    show_focus_ = false;
    SetFocus(control);
  }
  SendPointerEvent(control, UiEvent::kButtonDown, pt);
  return true;
}

inline bool CPaintManagerUI::OnButtonUp(POINT pt) {
  if (pushed_ == nullptr) return false;
  CControlUI* control = pushed_;
  pushed_ = nullptr;
  ReleaseCapture();
  SendPointerEvent(control, UiEvent::kButtonUp, pt);
  return true;
}

inline void CPaintManagerUI::OnCaptureChanged(HWND new_owner) {
  if (pushed_ == nullptr || new_owner == hwnd_) return;
  CControlUI* control = pushed_;
  pushed_ = nullptr;
  SendPointerEvent(control, UiEvent::kButtonUp, POINT{-100000, -100000});  // released elsewhere: no click
}

inline bool CPaintManagerUI::OnKeyDown(WPARAM key) {
  if (key == VK_TAB) {
    MoveFocus(GetKeyState(VK_SHIFT) >= 0);
    return true;
  }
  if (focus_ != nullptr) {
    TEventUI event;
    event.type = UiEvent::kKeyDown;
    event.key = key;
    focus_->DoEvent(event);
  }
  return false;
}

inline void CPaintManagerUI::OnWindowFocus(bool gained) {
  if (focus_ == nullptr) return;
  // Readers hear the control that has the keys, not only the window.
  if (gained) toolkit::NotifyAccessibleEvent(focus_, EVENT_OBJECT_FOCUS);
  // The focus outline appears or goes with the window's focus.
  focus_->Invalidate();
}

void CPaintManagerUI::MessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    try {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    } catch (...) {
      // A handler's exception ends that message only; the window goes on.
    }
  }
}
