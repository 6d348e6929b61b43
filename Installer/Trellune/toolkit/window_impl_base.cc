/*
 * Runs a skinned, captionless window. Each message goes first to the paint manager's pre-handler,
 * then to this class's own handlers for creation, hit-testing and system commands, then to the
 * paint manager, and last to the default procedure. OnCreate builds the layout and registers this
 * object as text provider, message filter and notifier. OnFinalMessage removes it again.
 * Overridable hooks let subclasses answer Enter and Escape, veto system commands and finish setup
 * once the tree exists.
 */
#include "toolkit/window_impl_base.h"

#include <windowsx.h>

#include <cstdlib>

#include "toolkit/control_ui.h"
#include "toolkit/dialog_builder.h"

WindowImplBase::WindowImplBase() = default;
WindowImplBase::~WindowImplBase() = default;

void WindowImplBase::Notify(TNotifyUI& msg) {
  // Handlers registered with the pump take precedence; when one takes the notification, the button
  // names are not checked.
  if (LoopDispatch(msg)) return;
  if (msg.sType != L"click" || msg.pSender == nullptr || GetHWND() == nullptr) return;
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"closebtn") {
    Close();
  } else if (name == L"minbtn") {
    // Going through WM_SYSCOMMAND lets an OnSysCommand override see or block minimise, maximise
    // and restore.
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (name == L"maxbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (name == L"restorebtn") {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

LRESULT WindowImplBase::MessageHandler(UINT msg, WPARAM wparam, LPARAM /*lparam*/, bool& handled) {
  if (msg == WM_KEYDOWN && (wparam == VK_RETURN || wparam == VK_ESCAPE)) {
    LRESULT result = ResponseDefaultKeyEvent(wparam);
    // Only a non-zero result stops the key. Enter or Escape returning 0 goes on to the toolkit's
    // own handling.
    handled = result != 0;
    return result;
  }
  return 0;
}

CControlUI* WindowImplBase::CreateControl(const wchar_t* /*class_name*/) { return nullptr; }

const wchar_t* WindowImplBase::QueryControlText(const wchar_t* /*text_id*/,
                                                const wchar_t* /*control_class*/) {
  return nullptr;
}

void WindowImplBase::OnFinalMessage(HWND /*hwnd*/) {
  // Undoes the filter and notifier registrations made in OnCreate.
  pm_.RemoveMessageFilter(this);
  pm_.RemoveNotifier(this);
}

void WindowImplBase::InitWindow() {}

LRESULT WindowImplBase::ResponseDefaultKeyEvent(WPARAM /*key*/) { return 0; }

LRESULT WindowImplBase::OnSysCommand(UINT /*msg*/, WPARAM /*wparam*/, LPARAM /*lparam*/,
                                     BOOL& handled) {
  // Left unhandled, the command reaches the default window procedure, which carries it out.
  handled = FALSE;
  return 0;
}

LRESULT WindowImplBase::OnCreate(UINT /*msg*/, WPARAM /*wparam*/, LPARAM /*lparam*/,
                                 BOOL& handled) {
  handled = TRUE;
  // The skin draws the whole window: no caption, but the system menu stays
  // (Alt+F4, the taskbar button's menu).
  LONG_PTR style = GetWindowLongPtrW(GetHWND(), GWL_STYLE);
  style = (style & ~static_cast<LONG_PTR>(WS_CAPTION)) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  SetWindowLongPtrW(GetHWND(), GWL_STYLE, style);
  // Changing the style alone does not redraw the frame; SWP_FRAMECHANGED makes the system
  // recompute the non-client area.
  SetWindowPos(GetHWND(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

  // The paint manager is bound to the window and given the text provider and filter before the
  // build runs.
  pm_.Init(GetHWND());
  pm_.SetTextProvider(this);
  pm_.AddMessageFilter(this);
  const std::wstring skin = GetSkinFile();
  CDialogBuilder builder;
  CControlUI* root = builder.Create(skin, this, &pm_);
  if (root == nullptr) {
    // Without its layout the window has nothing to show; the program
    // cannot go on.
    std::wstring text = L"加载资源文件失败：" + skin;
    // The text is the fixed message followed by the skin file name. exit(1) ends the process from
    // inside WM_CREATE, so Create never returns to its caller.
    MessageBoxW(nullptr, text.c_str(), L"Duilib", MB_OK | MB_ICONERROR);
    std::exit(1);
  }
  pm_.AttachDialog(root);
  // The window joins the notifiers only once the tree is attached. InitWindow runs last, so it can
  // find controls by name.
  pm_.AddNotifier(this);
  InitWindow();
  return 0;
}

LRESULT WindowImplBase::OnNcHitTest(UINT msg, WPARAM wparam, LPARAM lparam, BOOL& handled) {
  POINT pt = {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ScreenToClient(GetHWND(), &pt);
  handled = TRUE;
  // lparam is in screen coordinates. HTCAPTION lets the system drag the window by the layout's
  // title area; every other point is reported as client area.
  return pm_.IsCaptionPoint(pt) ? HTCAPTION : HTCLIENT;
}

LRESULT WindowImplBase::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  // The paint manager sees every message first, and when it consumes one, none of this window's
  // handlers run.
  if (pm_.PreMessageHandler(msg, wparam, lparam, result)) return result;

  BOOL handled = FALSE;
  switch (msg) {
    case WM_CREATE:
      result = OnCreate(msg, wparam, lparam, handled);
      break;
    case WM_NCHITTEST:
      result = OnNcHitTest(msg, wparam, lparam, handled);
      break;
    case WM_SYSCOMMAND:
      result = OnSysCommand(msg, wparam, lparam, handled);
      break;
    default:
      break;
  }
  // A message not handled here goes to the paint manager and then to the default procedure.
  if (handled) return result;
  if (pm_.MessageHandler(msg, wparam, lparam, result)) return result;
  return CWindowWnd::HandleMessage(msg, wparam, lparam);
}
