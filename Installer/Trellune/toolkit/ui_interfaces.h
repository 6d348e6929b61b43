// The narrow interfaces through which a window, its paint manager and the
// program meet: notifications from controls, message filters, a factory for
// layout elements the builder does not know, and a text lookup for controls.
#ifndef TRELLUNE_TOOLKIT_UI_INTERFACES_H_
#define TRELLUNE_TOOLKIT_UI_INTERFACES_H_

#include <windows.h>

#include <string>

class CControlUI;

// One notification from a control: its type ("click", "selectchanged",
// "tabselect", ...) and the control that sent it. The sender belongs to the
// control tree; the notification never owns it.
struct TNotifyUI {
  std::wstring sType;
  CControlUI* pSender = nullptr;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Receives the notifications of a window's controls (registered with
// CPaintManagerUI::AddNotifier). Called on the UI thread, synchronously.
class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

// Sees every message of a window before the toolkit handles it. Setting
// |handled| makes the returned value the window procedure's result and stops
// further handling.
class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT msg, WPARAM wparam, LPARAM lparam, bool& handled) = 0;
};

// Asked by the layout builder for an element name it does not know. Returns a
// new control (ownership passes to the builder's tree) or null to skip the
// element.
class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(const wchar_t* class_name) = 0;
};

// Supplies a control's text by identifier ("textid" attribute) instead of the
// text written in the layout. Returns null when it has no text for the id;
// a returned text must stay valid until the call returns.
class IQueryControlText {
 public:
  virtual ~IQueryControlText() = default;
  virtual const wchar_t* QueryControlText(const wchar_t* text_id, const wchar_t* control_class) = 0;
};

#endif  // TRELLUNE_TOOLKIT_UI_INTERFACES_H_
