#include "toolkit/accessibility.h"

#include <oleacc.h>

#include "engine/util/scoped_win.h"

#include "toolkit/button_ui.h"
#include "toolkit/container_ui.h"
#include "toolkit/control_accessible.h"
#include "toolkit/label_ui.h"
#include "toolkit/oleacc_library.h"
#include "toolkit/option_ui.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/progress_ui.h"

namespace toolkit {
namespace {

// Posted to the window for a queued default action; lParam is the control's
// id. In the range a window class keeps for itself, and the toolkit's windows
// use no other message there.
constexpr UINT kDefaultActionMessage = WM_USER + 0x0A11;

// The default actions' names, in the language of the wizards the toolkit
// draws.
const wchar_t kPress[] = L"按下";
const wchar_t kCheck[] = L"选中";
const wchar_t kUncheck[] = L"取消选中";

bool IsRoot(const CControlUI* control) {
  return control->GetManager() != nullptr && control->GetManager()->GetRoot() == control;
}

HWND WindowOf(const CControlUI* control) {
  return control->GetManager() != nullptr ? control->GetManager()->GetPaintWindow() : nullptr;
}

bool IsShown(const CControlUI* control) {
  for (; control != nullptr; control = control->GetParent()) {
    if (!control->IsVisible()) return false;
  }
  return true;
}

}  // namespace

AccessibleInfo::~AccessibleInfo() {
  if (object == nullptr) return;
  object->Detach();
  object->Release();
}

bool ParseAccessibleRole(const std::wstring& text, int* role) {
  static const struct {
    const wchar_t* name;
    int role;
  } kRoles[] = {
      {L"none", 0},
      {L"client", ROLE_SYSTEM_CLIENT},
      {L"window", ROLE_SYSTEM_WINDOW},
      {L"dialog", ROLE_SYSTEM_DIALOG},
      {L"titlebar", ROLE_SYSTEM_TITLEBAR},
      {L"pane", ROLE_SYSTEM_PANE},
      {L"grouping", ROLE_SYSTEM_GROUPING},
      {L"graphic", ROLE_SYSTEM_GRAPHIC},
      {L"text", ROLE_SYSTEM_STATICTEXT},
      {L"alert", ROLE_SYSTEM_ALERT},
  };
  for (const auto& entry : kRoles) {
    if (text == entry.name) {
      *role = entry.role;
      return true;
    }
  }
  return false;
}

int AccessibleRole(const CControlUI* control) {
  const AccessibleInfo& info = control->accessible();
  if (info.role >= 0) return info.role;
  if (IsRoot(control)) return ROLE_SYSTEM_CLIENT;
  if (dynamic_cast<const CProgressUI*>(control) != nullptr) return ROLE_SYSTEM_PROGRESSBAR;
  if (dynamic_cast<const COptionUI*>(control) != nullptr) return ROLE_SYSTEM_CHECKBUTTON;
  if (dynamic_cast<const CButtonUI*>(control) != nullptr) return ROLE_SYSTEM_PUSHBUTTON;
  // Without a name a text or a picture says nothing, and a layout only
  // places what it holds.
  if (AccessibleName(control).empty()) return 0;
  if (dynamic_cast<const CLabelUI*>(control) != nullptr) return ROLE_SYSTEM_STATICTEXT;
  if (dynamic_cast<const CContainerUI*>(control) != nullptr) return ROLE_SYSTEM_GROUPING;
  return ROLE_SYSTEM_GRAPHIC;
}

std::wstring AccessibleName(const CControlUI* control) {
  if (!control->accessible().name.empty()) return control->accessible().name;
  HWND window = WindowOf(control);
  if (IsRoot(control) && window != nullptr) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
  }
  return control->GetText();
}

DWORD AccessibleState(const CControlUI* control) {
  DWORD state = 0;
  if (!IsShown(control)) state |= STATE_SYSTEM_INVISIBLE;
  if (!control->IsEnabled()) state |= STATE_SYSTEM_UNAVAILABLE;
  if (control->IsFocusable() && control->IsEnabled()) {
    state |= STATE_SYSTEM_FOCUSABLE;
    HWND window = WindowOf(control);
    if (control->IsFocused() && window != nullptr && GetFocus() == window)
      state |= STATE_SYSTEM_FOCUSED;
  }
  auto* option = dynamic_cast<const COptionUI*>(control);
  if (option != nullptr && option->IsSelected()) state |= STATE_SYSTEM_CHECKED;
  if (dynamic_cast<const CLabelUI*>(control) != nullptr &&
      dynamic_cast<const CButtonUI*>(control) == nullptr)
    state |= STATE_SYSTEM_READONLY;
  return state;
}

std::wstring AccessibleValue(const CControlUI* control) {
  auto* progress = dynamic_cast<const CProgressUI*>(control);
  if (progress == nullptr || progress->GetMaxValue() <= progress->GetMinValue()) return {};
  long long done = progress->GetValue() - progress->GetMinValue();
  long long percent = done * 100 / (progress->GetMaxValue() - progress->GetMinValue());
  if (percent < 0) percent = 0;  // a range moved past the value
  // Digits by hand: the number formatting of the C++ library would bring the
  // C library's whole printf into the program.
  std::wstring text = L"%";
  do {
    text.insert(text.begin(), static_cast<wchar_t>(L'0' + percent % 10));
    percent /= 10;
  } while (percent > 0);
  return text;
}

std::wstring AccessibleDefaultAction(const CControlUI* control) {
  if (auto* option = dynamic_cast<const COptionUI*>(control))
    return option->IsSelected() ? kUncheck : kCheck;
  if (dynamic_cast<const CButtonUI*>(control) != nullptr) return kPress;
  return {};
}

bool AccessibleScreenRect(const CControlUI* control, RECT* rect) {
  HWND window = WindowOf(control);
  if (window == nullptr) return false;
  // A page shown a moment ago has its places only after the next layout.
  control->GetManager()->UpdateLayout();
  *rect = control->GetPos();
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(rect), 2);
  return true;
}

void AccessibleChildren(const CControlUI* control, std::vector<CControlUI*>* children) {
  for (int i = 0; i < control->GetCount(); ++i) {
    CControlUI* child = control->GetItemAt(i);
    if (child == nullptr || !child->IsVisible()) continue;
    if (AccessibleRole(child) != 0) {
      children->push_back(child);
    } else {
      AccessibleChildren(child, children);
    }
  }
}

CControlUI* AccessibleParent(const CControlUI* control) {
  for (CControlUI* above = control->GetParent(); above != nullptr; above = above->GetParent()) {
    if (AccessibleRole(above) != 0) return above;
  }
  return nullptr;
}

LONG AccessibleId(CControlUI* control) {
  static LONG last = 0;
  AccessibleInfo& info = control->accessible();
  if (info.id == 0) info.id = ++last;
  return info.id;
}

CControlUI* FindAccessibleId(CControlUI* root, LONG id) {
  if (root == nullptr) return nullptr;
  if (root->accessible().id == id) return root;
  for (int i = 0; i < root->GetCount(); ++i) {
    if (CControlUI* found = FindAccessibleId(root->GetItemAt(i), id)) return found;
  }
  return nullptr;
}

void NotifyAccessibleEvent(CControlUI* control, DWORD event) {
  HWND window = WindowOf(control);
  if (window == nullptr) return;
  const bool shows = event == EVENT_OBJECT_SHOW || event == EVENT_OBJECT_HIDE;
  if (AccessibleRole(control) == 0) {
    if (!shows) return;
    // What readers see of it are its tree parent's children.
    event = EVENT_OBJECT_REORDER;
    control = AccessibleParent(control);
  } else if (!shows && !IsShown(control)) {
    return;  // nothing a reader sees changed
  }
  LONG child = control == nullptr || IsRoot(control) ? CHILDID_SELF : -AccessibleId(control);
  NotifyWinEvent(event, window, OBJID_CLIENT, child);
}

bool PostDefaultAction(CControlUI* control) {
  HWND window = WindowOf(control);
  if (window == nullptr || AccessibleDefaultAction(control).empty()) return false;
  return PostMessageW(window, kDefaultActionMessage, 0, AccessibleId(control)) != FALSE;
}

bool HandleAccessibilityMessage(CPaintManagerUI* manager, UINT msg, WPARAM wparam, LPARAM lparam,
                                LRESULT* result) {
  if (msg == kDefaultActionMessage) {
    // The control may have gone, or been hidden or disabled, since.
    CControlUI* control = FindAccessibleId(manager->GetRoot(), static_cast<LONG>(lparam));
    if (control != nullptr && IsShown(control) && control->IsEnabled()) control->Activate();
    *result = 0;
    return true;
  }
  // Only the client area is ours; the system describes the rest of the
  // window, and UI Automation's own request falls back to this object.
  if (msg != WM_GETOBJECT || static_cast<DWORD>(lparam) != static_cast<DWORD>(OBJID_CLIENT) ||
      manager->GetRoot() == nullptr)
    return false;
  const OleaccLibrary* library = GetOleaccLibrary();
  if (library == nullptr) return false;
  ScopedComPtr<CControlAccessible> root(CControlAccessible::For(manager->GetRoot()));
  *result = library->lresult_from_object(__uuidof(IAccessible), wparam, root.get());
  return true;
}

}  // namespace toolkit
