// What screen readers are told about a window's controls, and when.
//
// A skinned window is one native window; its controls exist only in the
// toolkit's tree. The paint manager answers WM_GETOBJECT with an accessible
// object (MSAA IAccessible, see CControlAccessible) for the root, and each
// control described here gets one of its own. The tree readers see is the
// control tree with the plain layouts left out: a control is in it when it is
// visible (hidden pages and their contents are not) and has a role. The class
// gives the role (buttons, check boxes and options, progress bars, labels with
// a text, the root as the window's client area); a layout attribute can give
// one or a name where the class has none ("accrole", "accname": a picture or
// an icon button is named by the layout, a layout can stand as a title bar).
//
// Used on the UI thread only.
#ifndef TRELLUNE_TOOLKIT_ACCESSIBILITY_H_
#define TRELLUNE_TOOLKIT_ACCESSIBILITY_H_

#include <windows.h>

#include <string>
#include <vector>

class CControlAccessible;
class CControlUI;
class CPaintManagerUI;

namespace toolkit {

// A control's standing with screen readers: what its layout says, and the
// id and accessible object the toolkit gave it. Releasing it disconnects the
// object, which readers may still hold, from the control.
struct AccessibleInfo {
  AccessibleInfo() = default;
  ~AccessibleInfo();
  AccessibleInfo(const AccessibleInfo&) = delete;
  AccessibleInfo& operator=(const AccessibleInfo&) = delete;

  std::wstring name;  // "accname": the name, in place of the text
  int role = -1;      // "accrole": an MSAA role, 0 for none; -1: the class decides
  LONG id = 0;        // unique in the process once given; 0 before
  CControlAccessible* object = nullptr;  // one reference, held for the control
};

// The role of "accrole" |text| ("none", "client", "window", "dialog",
// "titlebar", "pane", "grouping", "graphic", "text", "alert"); false for
// another word.
bool ParseAccessibleRole(const std::wstring& text, int* role);

// The MSAA role of |control|; 0 when it is not in the tree.
int AccessibleRole(const CControlUI* control);
// Its name: the layout's name, else its text (the window title for the
// root).
std::wstring AccessibleName(const CControlUI* control);
// STATE_SYSTEM_* flags: invisible (it or a container is hidden), unavailable
// (disabled), focusable, focused (and the window has the focus), checked,
// read-only (texts and progress bars).
DWORD AccessibleState(const CControlUI* control);
// The value: a progress bar's share of its range, "37%"; empty otherwise.
std::wstring AccessibleValue(const CControlUI* control);
// The default action's name: press (buttons), check or uncheck (check boxes
// and options); empty when there is none.
std::wstring AccessibleDefaultAction(const CControlUI* control);
// The control's place in screen coordinates; false outside a window.
bool AccessibleScreenRect(const CControlUI* control, RECT* rect);

// The children readers see: the visible descendants with a role, looking
// through those without one, in tree order.
void AccessibleChildren(const CControlUI* control, std::vector<CControlUI*>* children);
// The nearest ancestor in the tree; null for the root.
CControlUI* AccessibleParent(const CControlUI* control);
// |control|'s unique id (given at the first ask), and the control under
// |root| with |id|, or null.
LONG AccessibleId(CControlUI* control);
CControlUI* FindAccessibleId(CControlUI* root, LONG id);

// Tells readers of |event| (EVENT_OBJECT_*) on |control|, when it is in a
// window. A control outside the tree reports showing or hiding as a change of
// its tree parent's children; its other events are dropped.
void NotifyAccessibleEvent(CControlUI* control, DWORD event);

// Queues |control|'s default action (a click, as Activate does) to run from
// the window's message loop, as readers expect of a call that must return
// at once. False when it has none or is not in a window.
bool PostDefaultAction(CControlUI* control);

// The paint manager's part: WM_GETOBJECT for the client area (answered with
// the root's object; the accessibility library is bound at this first
// request) and the queued default actions. True when |msg| was one of them.
bool HandleAccessibilityMessage(CPaintManagerUI* manager, UINT msg, WPARAM wparam, LPARAM lparam,
                                LRESULT* result);

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_ACCESSIBILITY_H_
