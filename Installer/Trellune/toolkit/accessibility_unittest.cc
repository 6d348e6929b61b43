// A skinned window as screen readers see it under Wine: reached the way a
// reader reaches it (AccessibleObjectFromWindow, which sends WM_GETOBJECT),
// walked with the client library's AccessibleChildren, acted on through
// accDoDefaultAction and heard through a WinEvent hook.
#include <windows.h>

#include <oleacc.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/check_box_ui.h"
#include "toolkit/dialog_builder.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/progress_ui.h"
#include "toolkit/tab_layout_ui.h"
#include "toolkit/window_wnd.h"

namespace {

// Layouts left out of the tree, an unnamed picture and an empty text left
// out, a layout standing as a title bar, a named picture and an icon button,
// and a hidden page.
const char kLayout[] = R"(<Window size="300,220">
<VerticalLayout>
  <HorizontalLayout height="30" accrole="titlebar" accname="Title">
    <Control width="20" bkcolor="#FF00FF00" accname="Logo"/>
    <Label text="Heading"/>
    <Button name="min" width="30" accname="Minimise"/>
  </HorizontalLayout>
  <TabLayout name="tab">
    <VerticalLayout name="page0">
      <Control height="20" bkcolor="#FF0000FF"/>
      <Label name="empty" height="20"/>
      <CheckBox name="box" text="Keep data" height="24"/>
      <Button name="go" text="Go" height="30"/>
      <Button name="off" text="Off" height="30" enabled="false"/>
    </VerticalLayout>
    <VerticalLayout name="page1">
      <Progress name="bar" height="10" min="0" max="200" value="50" accname="Progress"/>
      <Label name="step" text="Step" height="20"/>
    </VerticalLayout>
  </TabLayout>
</VerticalLayout>
</Window>)";

// The window title, which the root object reports as its name, as the first expected line of the
// tree shows.
const wchar_t kTitle[] = L"读屏测试";

// The window under test. Its paint manager sees every message first, and each "click" notification
// is recorded by control name, so a test can tell which default actions actually ran.
class TreeWindow : public CWindowWnd, public INotifyUI {
 public:
  void Notify(TNotifyUI& msg) override {
    // Only clicks are recorded; other notification types are ignored.
    if (msg.sType == L"click") clicks.push_back(msg.pSender->GetName());
  }

  CPaintManagerUI pm;
  // Names of clicked controls in order of arrival, compared with expected vectors after Pump.
  std::vector<std::wstring> clicks;

 protected:
  const wchar_t* GetWindowClassName() const override { return L"ToolkitAccessibleWindow"; }
  // A message the paint manager reports as handled returns the manager's result; every other
  // message goes to the base window procedure.
  LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam) override {
    LRESULT result = 0;
    if (pm.MessageHandler(msg, wparam, lparam, result)) return result;
    return CWindowWnd::HandleMessage(msg, wparam, lparam);
  }
};

// Drains the queue three times with a 10 ms pause between rounds. Posted work and out-of-context
// WinEvent callbacks, which reach this thread as messages, are therefore delivered before a test
// checks anything.
void Pump() {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
}

// A child id naming the object itself. It is passed to every IAccessible getter used here.
VARIANT Self() {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

// Takes ownership of a BSTR returned by a getter. It copies the text (null gives an empty string)
// and frees the BSTR, so callers never keep the string.
std::wstring Take(BSTR text) {
  std::wstring value = text != nullptr ? std::wstring(text) : std::wstring();
  SysFreeString(text);
  return value;
}

std::wstring NameOf(IAccessible* object) {
  BSTR name = nullptr;
  // The HRESULT is ignored. If the call leaves |name| null, the name reads as empty.
  object->get_accName(Self(), &name);
  return Take(name);
}

LONG RoleOf(IAccessible* object) {
  VARIANT role;
  VariantInit(&role);
  object->get_accRole(Self(), &role);
  // A role that is not a plain integer, or a failed call leaving VT_EMPTY, shows as -1 in tree
  // lines instead of a random value.
  return role.vt == VT_I4 ? role.lVal : -1;
}

LONG StateOf(IAccessible* object) {
  VARIANT state;
  VariantInit(&state);
  object->get_accState(Self(), &state);
  // Same rule as RoleOf: anything but VT_I4 gives -1.
  return state.vt == VT_I4 ? state.lVal : -1;
}

// A VARIANT holding an object (VT_DISPATCH) as IAccessible, or null.
IAccessible* AsAccessible(VARIANT& v) {
  IAccessible* object = nullptr;
  if (v.vt == VT_DISPATCH && v.pdispVal != nullptr)
    v.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&object));
  // VariantClear drops the VARIANT's own reference. The reference from QueryInterface is the one
  // returned, and the caller must Release it.
  VariantClear(&v);
  return object;
}

// The tree below |object|, one line per node: depth, role, name, state
// (without the focus flags, which depend on the window manager) and value.
void Walk(IAccessible* object, int depth, std::vector<std::wstring>* lines) {
  BSTR value = nullptr;
  object->get_accValue(Self(), &value);
  LONG state = StateOf(object) & ~(STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE);
  lines->push_back(std::to_wstring(depth) + L" " + std::to_wstring(RoleOf(object)) + L" " +
                   NameOf(object) + L" " + std::to_wstring(state) + L" " + Take(value));
  LONG count = 0;
  object->get_accChildCount(&count);
  // Leaves stop here, so AccessibleChildren is only called with a positive count.
  if (count == 0) return;
  std::vector<VARIANT> children(count);
  LONG got = 0;
  // An ASSERT inside this void helper returns from Walk only, not from the test. The caller's
  // comparison then fails on the missing lines.
  ASSERT_EQ(S_OK, AccessibleChildren(object, 0, count, children.data(), &got));
  ASSERT_EQ(count, got);
  for (VARIANT& child : children) {
    IAccessible* inner = AsAccessible(child);
    ASSERT_NE(nullptr, inner) << "every child is an object of its own";
    Walk(inner, depth + 1, lines);
    // Released after its subtree is walked. The reference came from AsAccessible, so this loop
    // owns it.
    inner->Release();
  }
}

// Builds an expected line in Walk's format; state and value default to 0 and empty. For example,
// Line(1, ROLE_SYSTEM_PUSHBUTTON, L"Go") gives "1 43 Go 0 " with a trailing space for the empty
// value.
std::wstring Line(int depth, LONG role, const wchar_t* name, LONG state = 0,
                  const wchar_t* value = L"") {
  return std::to_wstring(depth) + L" " + std::to_wstring(role) + L" " + name + L" " +
         std::to_wstring(state) + L" " + value;
}

// What a reader hears: one entry per event of the window.
struct Heard {
  DWORD event;
  LONG child;
  std::wstring name;
  // Stays -1 when the event's object could not be resolved.
  LONG state;
};
// Globals, because a WinEvent callback takes no user data. Listen sets them, and TearDown nulls
// g_heard so later callbacks record nothing.
std::vector<Heard>* g_heard = nullptr;
HWND g_window = nullptr;

// Keeps only events of the test window's client object. Name and state are read at delivery time,
// which for an out-of-context hook is during Pump, after the change that raised the event.
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD,
                      DWORD) {
  if (g_heard == nullptr || hwnd != g_window || object != OBJID_CLIENT) return;
  Heard heard = {event, child, L"", -1};
  IAccessible* source = nullptr;
  VARIANT id;
  VariantInit(&id);
  // AccessibleObjectFromEvent can return a parent plus a child id, so name and state are read with
  // |id| rather than Self().
  if (SUCCEEDED(AccessibleObjectFromEvent(hwnd, object, child, &source, &id)) &&
      source != nullptr) {
    BSTR name = nullptr;
    source->get_accName(id, &name);
    heard.name = Take(name);
    VARIANT state;
    VariantInit(&state);
    source->get_accState(id, &state);
    heard.state = state.vt == VT_I4 ? state.lVal : -1;
    source->Release();
  }
  // Unresolved events are still recorded, with an empty name and state -1, so checks on the event
  // type still see them.
  g_heard->push_back(heard);
}

// Each test gets a freshly built, shown window from kLayout and the root IAccessible, reached the
// way a reader reaches it.
class AccessibilityTest : public ::testing::Test {
 protected:
  // COM is initialized once for the suite's thread, before any window is created.
  static void SetUpTestSuite() { CoInitialize(nullptr); }
  void SetUp() override {
    // The popup is placed at screen 60,40. This offset lets the location test tell screen
    // coordinates from client ones.
    ASSERT_NE(nullptr, window_.Create(nullptr, kTitle, WS_POPUP, 0, 60, 40, 300, 220));
    // The manager is bound to the window before the builder creates controls for it and before the
    // dialog is attached.
    window_.pm.Init(window_);
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromXml(kLayout, nullptr, &window_.pm);
    ASSERT_NE(nullptr, root);
    window_.pm.AttachDialog(root);
    window_.pm.AddNotifier(&window_);
    window_.ShowWindow();
    // Foreground and keyboard focus are requested for the focus-state checks.
    // StatesFollowFocusCheckAndVisibility asserts that the window really got them.
    SetForegroundWindow(window_);
    ::SetFocus(window_);
    Pump();
    // The root is obtained only after the layout is attached and shown. TearDown releases it.
    ASSERT_EQ(S_OK, AccessibleObjectFromWindow(window_, OBJID_CLIENT, IID_IAccessible,
                                               reinterpret_cast<void**>(&root_)));
  }
  void TearDown() override {
    // The root and the hook are released before the window is destroyed. g_heard is nulled so
    // events dispatched by the final Pump are dropped.
    if (root_ != nullptr) root_->Release();
    if (hook_ != nullptr) UnhookWinEvent(hook_);
    g_heard = nullptr;
    DestroyWindow(window_);
    Pump();
  }
  CControlUI* Find(const wchar_t* name) { return window_.pm.FindControl(name); }
  CTabLayoutUI* Tab() { return static_cast<CTabLayoutUI*>(Find(L"tab")); }
  std::vector<std::wstring> Tree() {
    std::vector<std::wstring> lines;
    Walk(root_, 0, &lines);
    return lines;
  }
  // The object under the screen point at the centre of |name|.
  IAccessible* At(const wchar_t* name) {
    // Layout is updated first, so GetPos reflects the current state, for example right after a
    // page switch.
    window_.pm.UpdateLayout();
    RECT r = Find(name)->GetPos();
    POINT pt = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // accHitTest takes screen coordinates, so the centre of the control's client rectangle is
    // converted first.
    ClientToScreen(window_, &pt);
    VARIANT hit;
    VariantInit(&hit);
    // EXPECT rather than ASSERT: after a failed hit test, AsAccessible returns null for a
    // non-object VARIANT, and each caller asserts on that.
    EXPECT_EQ(S_OK, root_->accHitTest(pt.x, pt.y, &hit));
    return AsAccessible(hit);
  }
  void Listen() {
    g_heard = &heard_;
    g_window = window_;
    // Out-of-context hook for every event type, limited to this process. Callbacks arrive through
    // this thread's queue, so events are only recorded while messages are pumped.
    hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, OnEvent, GetCurrentProcessId(), 0,
                            WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(nullptr, hook_);
  }

  TreeWindow window_;
  IAccessible* root_ = nullptr;
  HWINEVENTHOOK hook_ = nullptr;
  std::vector<Heard> heard_;
};

// Only named controls appear. Layouts are skipped, so the page's controls sit at depth 1 directly
// under the root, and the whole hidden page is absent.
TEST_F(AccessibilityTest, TreeShowsNamedControlsOfTheShownPageOnly) {
  const LONG kReadOnly = STATE_SYSTEM_READONLY;
  EXPECT_EQ((std::vector<std::wstring>{
                Line(0, ROLE_SYSTEM_CLIENT, kTitle),
                Line(1, ROLE_SYSTEM_TITLEBAR, L"Title"),
                Line(2, ROLE_SYSTEM_GRAPHIC, L"Logo"),
                Line(2, ROLE_SYSTEM_STATICTEXT, L"Heading", kReadOnly),
                Line(2, ROLE_SYSTEM_PUSHBUTTON, L"Minimise"),
                Line(1, ROLE_SYSTEM_CHECKBUTTON, L"Keep data"),
                Line(1, ROLE_SYSTEM_PUSHBUTTON, L"Go"),
                Line(1, ROLE_SYSTEM_PUSHBUTTON, L"Off", STATE_SYSTEM_UNAVAILABLE),
            }),
            Tree());

  // After the switch, the root and the four title-bar lines (indices 0 to 4) are unchanged. Only
  // the lines from index 5 on are compared. The progress value 50 in the range 0 to 200 reads as
  // 25%.
  Tab()->SelectItem(1);
  std::vector<std::wstring> tree = Tree();
  EXPECT_EQ((std::vector<std::wstring>{
                Line(1, ROLE_SYSTEM_PROGRESSBAR, L"Progress", kReadOnly, L"25%"),
                Line(1, ROLE_SYSTEM_STATICTEXT, L"Step", kReadOnly),
            }),
            std::vector<std::wstring>(tree.begin() + 5, tree.end()));
}

TEST_F(AccessibilityTest, StatesFollowFocusCheckAndVisibility) {
  ASSERT_EQ(window_.GetHWND(), GetFocus()) << "the test window needs the keyboard focus";
  IAccessible* box = At(L"box");
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(L"Keep data", NameOf(box));
  // Exactly FOCUSABLE: not yet focused, unchecked, enabled and visible.
  EXPECT_EQ(STATE_SYSTEM_FOCUSABLE, StateOf(box));

  // Focus is moved through the toolkit, and the already-held object reports the change, so the
  // object reads its state live.
  Find(L"box")->SetFocus();
  EXPECT_EQ(STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED, StateOf(box));
  VARIANT focus;
  VariantInit(&focus);
  EXPECT_EQ(S_OK, root_->get_accFocus(&focus));
  IAccessible* focused = AsAccessible(focus);
  ASSERT_NE(nullptr, focused);
  EXPECT_EQ(L"Keep data", NameOf(focused));
  focused->Release();

  static_cast<CCheckBoxUI*>(Find(L"box"))->SetCheck(true);
  EXPECT_EQ(STATE_SYSTEM_CHECKED, StateOf(box) & STATE_SYSTEM_CHECKED);
  // A reader that kept the object of a control on a page now hidden hears
  // that it is invisible.
  Tab()->SelectItem(1);
  // An object kept across the page switch still answers, reporting INVISIBLE rather than failing.
  EXPECT_EQ(STATE_SYSTEM_INVISIBLE, StateOf(box) & STATE_SYSTEM_INVISIBLE);
  box->Release();
}

TEST_F(AccessibilityTest, LocationHitTestAndNavigationAgree) {
  IAccessible* go = At(L"go");
  ASSERT_NE(nullptr, go);
  EXPECT_EQ(L"Go", NameOf(go));
  RECT expected = Find(L"go")->GetPos();
  // A RECT is read as two POINTs here, turning the client rectangle into the screen rectangle that
  // accLocation reports.
  MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&expected), 2);
  LONG left = 0, top = 0, width = 0, height = 0;
  ASSERT_EQ(S_OK, go->accLocation(&left, &top, &width, &height, Self()));
  EXPECT_EQ(expected.left, left);
  EXPECT_EQ(expected.top, top);
  EXPECT_EQ(expected.right - expected.left, width);
  // 30 is the button's height in kLayout.
  EXPECT_EQ(30, height);
  EXPECT_GT(top, 40) << "screen coordinates, not client ones";

  VARIANT next;
  VariantInit(&next);
  // Child ids count only children in the tree: title bar 1, "Keep data" 2, "Go" 3. The result must
  // be an object VARIANT for AsAccessible to accept it.
  ASSERT_EQ(S_OK, root_->accNavigate(
                      NAVDIR_PREVIOUS,
                      [&] {
                        // The "Go" button is the root's third child.
                        VARIANT v;
                        v.vt = VT_I4;
                        v.lVal = 3;
                        return v;
                      }(),
                      &next));
  IAccessible* box = AsAccessible(next);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(L"Keep data", NameOf(box));
  box->Release();

  // The root's parent is the window as the system describes it.
  IDispatch* parent = nullptr;
  ASSERT_EQ(S_OK, root_->get_accParent(&parent));
  IAccessible* window = nullptr;
  ASSERT_EQ(S_OK, parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&window)));
  // The system's window object is a different object from the toolkit's root.
  EXPECT_NE(static_cast<void*>(root_), static_cast<void*>(window));
  // Windows describes it as ROLE_SYSTEM_WINDOW; Wine 8's window object
  // answers E_NOTIMPL to everything but its interfaces.
  VARIANT role;
  VariantInit(&role);
  if (SUCCEEDED(window->get_accRole(Self(), &role))) {
    EXPECT_EQ(ROLE_SYSTEM_WINDOW, role.lVal);
  }
  window->Release();
  parent->Release();
  go->Release();
}

TEST_F(AccessibilityTest, DefaultActionsRunFromTheMessageLoopOnlyWhenUsable) {
  IAccessible* box = At(L"box");
  IAccessible* off = At(L"off");
  IAccessible* go = At(L"go");
  ASSERT_TRUE(box != nullptr && off != nullptr && go != nullptr);
  BSTR action = nullptr;
  ASSERT_EQ(S_OK, box->get_accDefaultAction(Self(), &action));
  // The default action text for the unticked box.
  EXPECT_EQ(L"选中", Take(action));

  EXPECT_EQ(S_OK, box->accDoDefaultAction(Self()));
  // S_OK comes back before the click runs. The click is delivered from the message loop during
  // Pump.
  EXPECT_TRUE(window_.clicks.empty()) << "the call returns before the action runs";
  Pump();
  EXPECT_EQ(std::vector<std::wstring>{L"box"}, window_.clicks);
  EXPECT_EQ(STATE_SYSTEM_CHECKED, StateOf(box) & STATE_SYSTEM_CHECKED);
  ASSERT_EQ(S_OK, box->get_accDefaultAction(Self(), &action));
  // Once ticked, the box offers a different default action text.
  EXPECT_EQ(L"取消选中", Take(action));

  // Disabled, or hidden by the time the action runs: nothing happens.
  off->accDoDefaultAction(Self());
  go->accDoDefaultAction(Self());
  Tab()->SelectItem(1);
  Pump();
  EXPECT_EQ(std::vector<std::wstring>{L"box"}, window_.clicks);

  // A text has no default action.
  IAccessible* step = At(L"step");
  ASSERT_NE(nullptr, step);
  // Hit-tested after page 1 is shown, so the label "step" is reachable.
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, step->accDoDefaultAction(Self()));
  for (IAccessible* object : {box, off, go, step}) object->Release();
}

TEST_F(AccessibilityTest, ReadersHearFocusStateValueNameAndPageChanges) {
  Listen();
  struct Case {
    const char* what;
    std::function<void()> act;
    DWORD event;
    const wchar_t* name;  // null: the root (CHILDID_SELF)
  } cases[] = {
      {"focus", [&] { Find(L"go")->SetFocus(); }, EVENT_OBJECT_FOCUS, L"Go"},
      {"tick", [&] { static_cast<CCheckBoxUI*>(Find(L"box"))->SetCheck(true); },
       EVENT_OBJECT_STATECHANGE, L"Keep data"},
      {"disable", [&] { Find(L"go")->SetEnabled(false); }, EVENT_OBJECT_STATECHANGE, L"Go"},
      {"page", [&] { Tab()->SelectItem(1); }, EVENT_OBJECT_REORDER, nullptr},
      {"value", [&] { static_cast<CProgressUI*>(Find(L"bar"))->SetValue(150); },
       EVENT_OBJECT_VALUECHANGE, L"Progress"},
      {"text", [&] { Find(L"step")->SetText(L"Removing files"); }, EVENT_OBJECT_NAMECHANGE,
       L"Removing files"},
  };
  // Cases run in order and share state. "page" comes before "value" and "text", so bar and step
  // are on the shown page when they change. Each case clears, acts, pumps, then looks for its
  // event type with the expected name.
  for (const Case& c : cases) {
    heard_.clear();
    c.act();
    Pump();
    bool found = false;
    for (const Heard& h : heard_) {
      if (h.event != c.event) continue;
      // The page case matches on the root's child id instead of a name.
      found = c.name == nullptr ? h.child == CHILDID_SELF : h.name == c.name;
      if (found) break;
    }
    EXPECT_TRUE(found) << c.what;
  }
  // The tick was heard with the new state.
  heard_.clear();
  // The box is on page 0, hidden since the "page" case. It is unticked while hidden, then ticked
  // again after page 0 is shown. Because the loop below keeps the last matching event, the state
  // checked is the one from the final tick.
  static_cast<CCheckBoxUI*>(Find(L"box"))->SetCheck(false);
  Tab()->SelectItem(0);
  static_cast<CCheckBoxUI*>(Find(L"box"))->SetCheck(true);
  Pump();
  bool checked = false;
  for (const Heard& h : heard_) {
    if (h.event == EVENT_OBJECT_STATECHANGE && h.name == L"Keep data")
      checked = (h.state & STATE_SYSTEM_CHECKED) != 0;
  }
  EXPECT_TRUE(checked);
  // A text changed on a hidden page is not announced.
  heard_.clear();
  // "step" is on page 1, hidden again since page 0 was selected.
  Find(L"step")->SetText(L"Unseen");
  Pump();
  for (const Heard& h : heard_) EXPECT_NE(EVENT_OBJECT_NAMECHANGE, h.event);
}

TEST_F(AccessibilityTest, ObjectOfARemovedControlIsDisconnected) {
  IAccessible* go = At(L"go");
  ASSERT_NE(nullptr, go);
  Tab()->Remove(Find(L"page0"));
  BSTR name = nullptr;
  // Once its page is removed, the held object refuses every call and leaves |name| null.
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, go->get_accName(Self(), &name));
  EXPECT_EQ(nullptr, name);
  LONG count = -1;
  EXPECT_EQ(CO_E_OBJNOTCONNECTED, go->get_accChildCount(&count));
  go->Release();
}

}  // namespace
