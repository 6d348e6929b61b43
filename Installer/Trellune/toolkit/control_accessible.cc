/*
 * Answers MSAA queries for one control by turning each child id into a control with Resolve and
 * then asking the toolkit::Accessible helpers for its name, value, role, state, place, children or
 * parent. For makes one object per control, stores it in the control's accessible info and hands
 * out a reference; Release deletes the object when the count reaches zero, and after Detach
 * answers that need the control give CO_E_OBJNOTCONNECTED. Controls other than the object's own
 * are handed out as their own objects, so a reader walks the tree object by object. The answers
 * that build lists or call the helpers run inside Guarded.
 */
#include "toolkit/control_accessible.h"

#include <string>
#include <vector>

#include "toolkit/accessibility.h"
#include "toolkit/control_ui.h"
#include "toolkit/oleacc_library.h"
#include "toolkit/paint_manager_ui.h"

namespace {

// A text for the reader; S_FALSE with null for none.
HRESULT ReturnText(const std::wstring& text, BSTR* out) {
  // The output is cleared before anything else, so every failure below leaves it null.
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // Empty text allocates nothing and answers S_FALSE.
  if (text.empty()) return S_FALSE;
  const toolkit::OleaccLibrary* library = toolkit::GetOleaccLibrary();
  // The string is allocated through the oleacc library table; without the table the answer is
  // E_FAIL.
  if (library == nullptr) return E_FAIL;
  *out = library->sys_alloc_string(text.c_str());
  // A null string from the allocator answers E_OUTOFMEMORY.
  return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT ReturnEmpty(VARIANT* out) {
  // |out| must not be null; every caller checks it first.
  out->vt = VT_EMPTY;
  return S_FALSE;
}

HRESULT ReturnLong(LONG value, VARIANT* out) {
  out->vt = VT_I4;
  out->lVal = value;
  return S_OK;
}

// |control| as seen from |self|'s object: CHILDID_SELF for itself, else
// its own object.
HRESULT ReturnControl(CControlUI* self, CControlUI* control, VARIANT* out) {
  if (control == nullptr) return ReturnEmpty(out);
  // The object itself is named by CHILDID_SELF, not by a second object.
  if (control == self) return ReturnLong(CHILDID_SELF, out);
  out->vt = VT_DISPATCH;
  // For adds the reference that the reader receives through the VARIANT.
  out->pdispVal = CControlAccessible::For(control);
  return S_OK;
}

bool IsWithin(const CControlUI* control, const CControlUI* ancestor) {
  // The walk starts at |control| itself, so a control counts as within itself.
  for (; control != nullptr; control = control->GetParent()) {
    if (control == ancestor) return true;
  }
  return false;
}

// Runs one answer to a reader. The reader's call comes through the system
// (from another process, through its message dispatch), which no exception
// may cross: one that would, an allocation that failed, ends the answer.
template <class F>
HRESULT Guarded(F&& answer) {
  try {
    return answer();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace

CControlAccessible* CControlAccessible::For(CControlUI* control) {
  toolkit::AccessibleInfo& info = control->accessible();
  // The first ask makes the object with a count of 1, kept in the control's info; the AddRef below
  // is the caller's, so the count is 2 after that first call.
  if (info.object == nullptr) info.object = new CControlAccessible(control);
  info.object->AddRef();
  return info.object;
}

HRESULT CControlAccessible::Resolve(const VARIANT& child, CControlUI** control) const {
  *control = nullptr;
  // A detached object answers nothing about any child.
  if (control_ == nullptr) return CO_E_OBJNOTCONNECTED;
  if (child.vt != VT_I4) return E_INVALIDARG;
  if (child.lVal == CHILDID_SELF) {
    *control = control_;
  } else if (child.lVal > 0) {
    std::vector<CControlUI*> children;
    toolkit::AccessibleChildren(control_, &children);
    // Ids larger than the child count leave the control null and fall to E_INVALIDARG below.
    if (static_cast<size_t>(child.lVal) <= children.size()) *control = children[child.lVal - 1];
  } else {
    *control = toolkit::FindAccessibleId(control_, -child.lVal);
  }
  return *control != nullptr ? S_OK : E_INVALIDARG;
}

HRESULT CControlAccessible::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // All three interfaces return the same pointer, as IAccessible derives from IDispatch and that
  // from IUnknown.
  if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible)) {
    *object = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CControlAccessible::AddRef() {
  return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG CControlAccessible::Release() {
  LONG left = InterlockedDecrement(&references_);
  // The count is read from the decrement's result, not from the member, which is gone once the
  // object is deleted.
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CControlAccessible::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT CControlAccessible::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT CControlAccessible::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return E_NOTIMPL;
}

HRESULT
CControlAccessible::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  return E_NOTIMPL;
}

HRESULT CControlAccessible::get_accParent(IDispatch** parent) {
  return Guarded([&]() -> HRESULT {
    if (parent == nullptr) return E_POINTER;
    *parent = nullptr;
    if (control_ == nullptr) return CO_E_OBJNOTCONNECTED;
    // A control with an accessible parent hands out that parent's object.
    if (CControlUI* above = toolkit::AccessibleParent(control_)) {
      *parent = For(above);
      return S_OK;
    }
    // The root's parent is the window as the system describes it.
    CPaintManagerUI* manager = control_->GetManager();
    const toolkit::OleaccLibrary* library = toolkit::GetOleaccLibrary();
    // Without a window or the library the parent is null and the answer S_FALSE.
    if (manager == nullptr || manager->GetPaintWindow() == nullptr || library == nullptr)
      return S_FALSE;
    // oleacc builds the standard object for the window and returns it as IDispatch.
    return library->create_std_accessible_object(manager->GetPaintWindow(), OBJID_WINDOW,
                                                 __uuidof(IDispatch),
                                                 reinterpret_cast<void**>(parent));
  });
}

HRESULT CControlAccessible::get_accChildCount(LONG* count) {
  return Guarded([&]() -> HRESULT {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    if (control_ == nullptr) return CO_E_OBJNOTCONNECTED;
    std::vector<CControlUI*> children;
    toolkit::AccessibleChildren(control_, &children);
    *count = static_cast<LONG>(children.size());
    return S_OK;
  });
}

HRESULT CControlAccessible::get_accChild(VARIANT child, IDispatch** object) {
  return Guarded([&]() -> HRESULT {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    CControlUI* control;
    HRESULT hr = Resolve(child, &control);
    if (FAILED(hr)) return hr;
    // The object is not its own child, so CHILDID_SELF fails here.
    if (control == control_) return E_INVALIDARG;
    *object = For(control);
    return S_OK;
  });
}

HRESULT CControlAccessible::get_accName(VARIANT child, BSTR* name) {
  return Guarded([&]() -> HRESULT {
    CControlUI* control;
    HRESULT hr = Resolve(child, &control);
    return FAILED(hr) ? hr : ReturnText(toolkit::AccessibleName(control), name);
  });
}

HRESULT CControlAccessible::get_accValue(VARIANT child, BSTR* value) {
  return Guarded([&]() -> HRESULT {
    CControlUI* control;
    HRESULT hr = Resolve(child, &control);
    return FAILED(hr) ? hr : ReturnText(toolkit::AccessibleValue(control), value);
  });
}

HRESULT CControlAccessible::get_accDescription(VARIANT child, BSTR* description) {
  return Guarded([&]() -> HRESULT {
    CControlUI* control;
    HRESULT hr = Resolve(child, &control);
    // The description is always empty, so it answers S_FALSE with null once the child id is valid;
    // help and keyboard shortcut reuse this.
    return FAILED(hr) ? hr : ReturnText(std::wstring(), description);
  });
}

HRESULT CControlAccessible::get_accRole(VARIANT child, VARIANT* role) {
  return Guarded([&]() -> HRESULT {
    if (role == nullptr) return E_POINTER;
    CControlUI* control;
    HRESULT hr = Resolve(child, &control);
    if (FAILED(hr)) return hr;
    // A control outside the tree that a reader still names (by its id) is
    // described as what it holds.
    int value = toolkit::AccessibleRole(control);
    return ReturnLong(value != 0 ? value : ROLE_SYSTEM_GROUPING, role);
  });
}

HRESULT CControlAccessible::get_accState(VARIANT child, VARIANT* state) {
  return Guarded([&]() -> HRESULT {
    if (state == nullptr) return E_POINTER;
    CControlUI* control;
    HRESULT hr = Resolve(child, &control);
    return FAILED(hr) ? hr
                      : ReturnLong(static_cast<LONG>(toolkit::AccessibleState(control)), state);
  });
}

HRESULT CControlAccessible::get_accHelp(VARIANT child, BSTR* help) {
  return get_accDescription(child, help);
}

HRESULT CControlAccessible::get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) {
  // No help file or topic: outputs are cleared and S_FALSE says there is none.
  if (file != nullptr) *file = nullptr;
  if (topic != nullptr) *topic = -1;
  return control_ == nullptr ? CO_E_OBJNOTCONNECTED : S_FALSE;
}

HRESULT CControlAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
  return get_accDescription(child, shortcut);
}

HRESULT CControlAccessible::get_accFocus(VARIANT* focus) {
  return Guarded([&]() -> HRESULT {
    if (focus == nullptr) return E_POINTER;
    if (control_ == nullptr) return CO_E_OBJNOTCONNECTED;
    CPaintManagerUI* manager = control_->GetManager();
    // Focus is reported only while the paint window holds the system focus; otherwise the answer
    // is VT_EMPTY.
    if (manager == nullptr || GetFocus() != manager->GetPaintWindow()) return ReturnEmpty(focus);
    CControlUI* focused = manager->GetFocus();
    // With no focused control the root stands for the focus, so the root's object then reports
    // CHILDID_SELF.
    if (focused == nullptr) focused = manager->GetRoot();
    // A focus outside this object's subtree is not reported from here.
    if (!IsWithin(focused, control_)) return ReturnEmpty(focus);
    return ReturnControl(control_, focused, focus);
  });
}

HRESULT CControlAccessible::get_accSelection(VARIANT* selection) {
  if (selection == nullptr) return E_POINTER;
  // Nothing is ever selected, so a connected object always answers VT_EMPTY.
  return control_ == nullptr ? CO_E_OBJNOTCONNECTED : ReturnEmpty(selection);
}

HRESULT CControlAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
  return Guarded([&]() -> HRESULT {
    CControlUI* control;
    HRESULT hr = Resolve(child, &control);
    return FAILED(hr) ? hr : ReturnText(toolkit::AccessibleDefaultAction(control), action);
  });
}

HRESULT CControlAccessible::accSelect(LONG flags, VARIANT child) {
  return Guarded([&]() -> HRESULT {
    CControlUI* control;
    HRESULT hr = Resolve(child, &control);
    if (FAILED(hr)) return hr;
    // Only the focus can be given: no control of the toolkit selects.
    if (flags != SELFLAG_TAKEFOCUS) return DISP_E_MEMBERNOTFOUND;
    const DWORD state = toolkit::AccessibleState(control);
    // A control that cannot take focus, is hidden or is in no window answers S_FALSE without
    // moving focus.
    if ((state & STATE_SYSTEM_FOCUSABLE) == 0 || (state & STATE_SYSTEM_INVISIBLE) != 0 ||
        control->GetManager() == nullptr)
      return S_FALSE;
    ::SetFocus(control->GetManager()->GetPaintWindow());
    control->SetFocus();
    return S_OK;
  });
}

HRESULT CControlAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) {
  return Guarded([&]() -> HRESULT {
    if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
      return E_POINTER;
    *left = *top = *width = *height = 0;
    CControlUI* control;
    HRESULT hr = Resolve(child, &control);
    if (FAILED(hr)) return hr;
    RECT rect;
    // A control with no place on screen leaves all four outputs at zero and answers S_FALSE.
    if (!toolkit::AccessibleScreenRect(control, &rect)) return S_FALSE;
    *left = rect.left;
    *top = rect.top;
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    return S_OK;
  });
}

HRESULT CControlAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
  return Guarded([&]() -> HRESULT {
    if (end == nullptr) return E_POINTER;
    end->vt = VT_EMPTY;
    CControlUI* from;
    HRESULT hr = Resolve(start, &from);
    if (FAILED(hr)) return hr;
    std::vector<CControlUI*> row;
    if (direction == NAVDIR_FIRSTCHILD || direction == NAVDIR_LASTCHILD) {
      // First and last child are asked only of the object itself, that is with CHILDID_SELF.
      if (from != control_) return E_INVALIDARG;
      toolkit::AccessibleChildren(from, &row);
      if (row.empty()) return S_FALSE;
      return ReturnControl(control_, direction == NAVDIR_FIRSTCHILD ? row.front() : row.back(),
                           end);
    }
    int step = direction == NAVDIR_NEXT ? 1 : direction == NAVDIR_PREVIOUS ? -1 : 0;
    if (step == 0) return DISP_E_MEMBERNOTFOUND;  // the spatial directions are not kept
    // Next and previous move among the siblings under the accessible parent; the root has none, so
    // it answers S_FALSE.
    CControlUI* parent = toolkit::AccessibleParent(from);
    if (parent == nullptr) return S_FALSE;
    toolkit::AccessibleChildren(parent, &row);
    for (size_t i = 0; i < row.size(); ++i) {
      if (row[i] != from) continue;
      size_t next = i + step;
      // With 3 siblings, NAVDIR_NEXT from index 2 gives 3 and answers S_FALSE.
      if (next >= row.size()) return S_FALSE;  // also wraps below zero
      return ReturnControl(control_, row[next], end);
    }
    return S_FALSE;
  });
}

HRESULT CControlAccessible::accHitTest(LONG x, LONG y, VARIANT* child) {
  return Guarded([&]() -> HRESULT {
    if (child == nullptr) return E_POINTER;
    if (control_ == nullptr) return CO_E_OBJNOTCONNECTED;
    RECT rect;
    POINT pt = {x, y};
    // A point outside this control answers VT_EMPTY; inside, it is turned from screen to window
    // coordinates, in which GetPos is compared.
    if (!toolkit::AccessibleScreenRect(control_, &rect) || !PtInRect(&rect, pt))
      return ReturnEmpty(child);
    ScreenToClient(control_->GetManager()->GetPaintWindow(), &pt);
    // Down the tree to the deepest control under the point; of overlapping
    // siblings the later one is painted on top.
    CControlUI* at = control_;
    // Each pass steps into the last child containing the point and stops when none does; if no
    // child contains it, the control itself is returned as CHILDID_SELF.
    for (bool deeper = true; deeper;) {
      deeper = false;
      std::vector<CControlUI*> children;
      toolkit::AccessibleChildren(at, &children);
      for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (PtInRect(&(*it)->GetPos(), pt)) {
          at = *it;
          deeper = true;
          break;
        }
      }
    }
    return ReturnControl(control_, at, child);
  });
}

HRESULT CControlAccessible::accDoDefaultAction(VARIANT child) {
  return Guarded([&]() -> HRESULT {
    CControlUI* control;
    HRESULT hr = Resolve(child, &control);
    if (FAILED(hr)) return hr;
    // When PostDefaultAction reports false the reader gets DISP_E_MEMBERNOTFOUND.
    return toolkit::PostDefaultAction(control) ? S_OK : DISP_E_MEMBERNOTFOUND;
  });
}

// Names and values cannot be set through this object.
HRESULT CControlAccessible::put_accName(VARIANT, BSTR) { return E_NOTIMPL; }

HRESULT CControlAccessible::put_accValue(VARIANT, BSTR) { return E_NOTIMPL; }
