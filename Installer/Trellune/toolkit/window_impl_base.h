// The base of a skinned window: on WM_CREATE it builds the window's root
// layout from its skin file, drops the caption, attaches the tree to its
// paint manager and calls InitWindow. Captionless windows are dragged by
// the layout's title area. Enter and Escape go to ResponseDefaultKeyEvent,
// WM_SYSCOMMAND to OnSysCommand; whatever is not handled goes to the
// default window procedure. A root layout that cannot be built ends the
// process (see OnCreate).
#ifndef TRELLUNE_TOOLKIT_WINDOW_IMPL_BASE_H_
#define TRELLUNE_TOOLKIT_WINDOW_IMPL_BASE_H_

#include <string>

#include "toolkit/notify_pump.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/ui_interfaces.h"
#include "toolkit/window_wnd.h"

class WindowImplBase : public CWindowWnd,
                       public CNotifyPump,
                       public INotifyUI,
                       public IMessageFilterUI,
                       public IDialogBuilderCallback,
                       public IQueryControlText {
 public:
  WindowImplBase();
  ~WindowImplBase() override;

  CPaintManagerUI& GetPaintManager() { return pm_; }

  // Default handling: handlers added to the CNotifyPump first; then clicks
  // on controls named "closebtn", "minbtn", "maxbtn" and "restorebtn"
  // close, minimise, maximise or restore the window.
  void Notify(TNotifyUI& msg) override;
  // Routes WM_KEYDOWN for Enter and Escape to ResponseDefaultKeyEvent; a
  // non-zero result marks the key handled.
  LRESULT MessageHandler(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) override;
  // No control of its own: null.
  CControlUI* CreateControl(const wchar_t* class_name) override;
  // No texts by id: null.
  const wchar_t* QueryControlText(const wchar_t* text_id, const wchar_t* control_class) override;

 protected:
  // Drops the window from the paint manager's filters and notifiers.
  void OnFinalMessage(HWND hwnd) override;
  // Runs once the root layout is built and attached.
  virtual void InitWindow();
  // The layout file of the root layout, in the current resource source.
  virtual std::wstring GetSkinFile() = 0;
  // Enter (VK_RETURN) or Escape (VK_ESCAPE). Non-zero: handled. Base: 0.
  virtual LRESULT ResponseDefaultKeyEvent(WPARAM key);
  // WM_SYSCOMMAND. Sets |handled| to take the message from the default
  // window procedure. Base: not handled.
  virtual LRESULT OnSysCommand(UINT msg, WPARAM wparam, LPARAM lparam, BOOL& handled);

  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) override;

  // Builds the root layout. When it cannot be built, shows the message box
  // "Duilib" naming the skin file and ends the process with exit code 1.
  virtual LRESULT OnCreate(UINT msg, WPARAM wparam, LPARAM lparam, BOOL& handled);
  LRESULT OnNcHitTest(UINT msg, WPARAM wparam, LPARAM lparam, BOOL& handled);

  CPaintManagerUI pm_;
};

#endif  // TRELLUNE_TOOLKIT_WINDOW_IMPL_BASE_H_
