// Controls in a window-less control tree: selection, visibility, values and
// the notifications they send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/button_ui.h"
#include "toolkit/check_box_ui.h"
#include "toolkit/dialog_builder.h"
#include "toolkit/horizontal_layout_ui.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/progress_ui.h"
#include "toolkit/tab_layout_ui.h"
#include "toolkit/vertical_layout_ui.h"

namespace {

// Records each notification as type:sender name:wParam, so a test can compare the whole sequence
// at once; a null sender gives an empty name.
class Recorder : public INotifyUI {
 public:
  void Notify(TNotifyUI& msg) override {
    seen.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L"") + L":" +
                   std::to_wstring(msg.wParam));
  }
  std::vector<std::wstring> seen;
};

// A page that builds its content when it joins a window, as wizard pages do.
class LatePage : public CHorizontalLayoutUI {
 public:
  // Runs when the page joins a window with init. The button it builds and adds at that moment
  // checks that children added during DoInit are registered for FindControl.
  void DoInit() override {
    ++inits;
    CDialogBuilder builder;
    Add(builder.CreateFromXml("<Button name='late'/>", nullptr, GetManager()));
  }
  int inits = 0;
};

class ControlsTest : public ::testing::Test {
 protected:
  // The notifier is added after the tree is built, so notifications sent while layout attributes
  // are applied (such as selected='true') are not recorded.
  void Build(const char* xml) {
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromXml(xml, nullptr, &pm_);
    ASSERT_NE(nullptr, root);
    pm_.AttachDialog(root);
    pm_.AddNotifier(&recorder_);
  }
  CPaintManagerUI pm_;
  Recorder recorder_;
};

TEST_F(ControlsTest, TabSelectsByIndexAndShowsOnlyThatItem) {
  Build("<TabLayout name='tab'><Control name='p0'/><Control name='p1'/><Control name='p2'/></TabLayout>");
  auto* tab = static_cast<CTabLayoutUI*>(pm_.FindControl(L"tab"));
  EXPECT_EQ(0, tab->GetCurSel());
  EXPECT_TRUE(pm_.FindControl(L"p0")->IsVisible());
  EXPECT_FALSE(pm_.FindControl(L"p1")->IsVisible());

  // Selecting index 2 hides the other pages and sends one tabselect carrying the index in wParam.
  EXPECT_TRUE(tab->SelectItem(2));
  EXPECT_EQ(2, tab->GetCurSel());
  EXPECT_FALSE(pm_.FindControl(L"p0")->IsVisible());
  EXPECT_TRUE(pm_.FindControl(L"p2")->IsVisible());
  EXPECT_EQ(std::vector<std::wstring>{L"tabselect:tab:2"}, recorder_.seen);

  // Indices outside 0..2 fail, keep the selection and send nothing.
  EXPECT_FALSE(tab->SelectItem(3));
  EXPECT_FALSE(tab->SelectItem(-1));
  EXPECT_EQ(2, tab->GetCurSel());
  EXPECT_EQ(1u, recorder_.seen.size());
}

TEST_F(ControlsTest, VisibilitySwitchHidesControlFromLayoutAndHitTests) {
  Build("<HorizontalLayout><Button name='a'/><Button name='b'/></HorizontalLayout>");
  CControlUI* a = pm_.FindControl(L"a");
  CControlUI* b = pm_.FindControl(L"b");
  a->SetVisible(false);
  // Placing the root again runs the layout; with a hidden, b spans the full row from 0 to 100, and
  // (10,10) hits b.
  pm_.GetRoot()->SetPos(RECT{0, 0, 100, 20});
  EXPECT_FALSE(a->IsVisible());
  EXPECT_EQ(0, b->GetPos().left);
  EXPECT_EQ(100, b->GetPos().right);
  EXPECT_EQ(b, pm_.GetRoot()->FindControlAt(POINT{10, 10}));
  a->SetVisible(true);
  pm_.GetRoot()->SetPos(RECT{0, 0, 100, 20});
  EXPECT_EQ(a, pm_.GetRoot()->FindControlAt(POINT{10, 10}));
}

TEST_F(ControlsTest, CheckBoxSelectionReportsEveryChangeOnce) {
  Build("<VerticalLayout><CheckBox name='box' selected='true'/></VerticalLayout>");
  auto* box = static_cast<CCheckBoxUI*>(pm_.FindControl(L"box"));
  EXPECT_TRUE(box->GetCheck());  // declared in the layout, before any notifier
  box->SetCheck(false);
  // The repeated SetCheck(false) is no change, so only one selectchanged with wParam 0 is
  // recorded.
  box->SetCheck(false);
  EXPECT_FALSE(box->IsSelected());
  EXPECT_EQ(std::vector<std::wstring>{L"selectchanged:box:0"}, recorder_.seen);
  recorder_.seen.clear();
  // Activate sends click first, then selectchanged with the new state 1 in wParam.
  EXPECT_TRUE(box->Activate());  // a click toggles
  EXPECT_TRUE(box->GetCheck());
  EXPECT_EQ((std::vector<std::wstring>{L"click:box:0", L"selectchanged:box:1"}), recorder_.seen);
}

TEST_F(ControlsTest, ProgressIgnoresValuesOutsideRangeOrUnchanged) {
  Build("<VerticalLayout><Progress name='bar' min='0' max='100' value='10'/></VerticalLayout>");
  auto* bar = static_cast<CProgressUI*>(pm_.FindControl(L"bar"));
  EXPECT_EQ(10, bar->GetValue());
  struct Case {
    int value;
    bool changes;
    int after;
  } cases[] = {{40, true, 40}, {40, false, 40}, {-5, false, 40}, {101, false, 40},
               {100, true, 100}, {0, true, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.changes, bar->SetValue(c.value)) << c.value;
    EXPECT_EQ(c.after, bar->GetValue()) << c.value;
  }
}

TEST_F(ControlsTest, ClicksAreNamedAndDisabledOrHiddenButtonsStaySilent) {
  Build("<VerticalLayout><Button name='go'/><Button name='off' enabled='false'/>"
        "<Button name='hidden' visible='false'/><Button/></VerticalLayout>");
  EXPECT_TRUE(pm_.FindControl(L"go")->Activate());
  EXPECT_FALSE(pm_.FindControl(L"off")->Activate());
  EXPECT_FALSE(pm_.FindControl(L"hidden")->Activate());
  // The nameless fourth button still clicks; its notification has an empty sender name.
  EXPECT_TRUE(pm_.GetRoot()->GetItemAt(3)->Activate());
  EXPECT_EQ((std::vector<std::wstring>{L"click:go:0", L"click::0"}), recorder_.seen);
}

TEST_F(ControlsTest, ControlsAddedByAPageWhenItJoinsAreFoundByName) {
  auto* page = new LatePage();
  auto* root = new CVerticalLayoutUI();
  root->Add(page);
  // Adding to a root outside a window does not run DoInit; AttachDialog runs it once.
  EXPECT_EQ(0, page->inits);  // not in a window yet
  pm_.AttachDialog(root);
  EXPECT_EQ(1, page->inits);
  EXPECT_NE(nullptr, pm_.FindControl(L"late"));
  // Removing the page takes the names in its subtree out of the manager.
  root->Remove(page);
  EXPECT_EQ(nullptr, pm_.FindControl(L"late"));
}

// Hiding part of the tree (a container switched off, or a tab page left)
// takes the keyboard focus from any control inside it, so a hidden button
// cannot take Space; a focus outside the hidden part stays.
TEST_F(ControlsTest, HidingAnAncestorTakesTheFocusFromItsSubtree) {
  // The key goes through a window's messages; this one is never shown.
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(nullptr, window);
  pm_.Init(window);
  const struct {
    const wchar_t* focused;
    void (*hide)(CPaintManagerUI& pm);
    bool keeps_focus;
  } cases[] = {
      {L"inbox", [](CPaintManagerUI& pm) { pm.FindControl(L"box")->SetVisible(false); }, false},
      {L"in0",
       [](CPaintManagerUI& pm) {
         static_cast<CTabLayoutUI*>(pm.FindControl(L"tab"))->SelectItem(1);
       },
       false},
      {L"out", [](CPaintManagerUI& pm) { pm.FindControl(L"box")->SetVisible(false); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focused);
    // The tree is rebuilt for each case, so each starts with every control visible and tab page 0
    // selected.
    Build("<VerticalLayout><TabLayout name='tab'><HorizontalLayout><Button name='in0'/>"
          "</HorizontalLayout><HorizontalLayout><Button name='in1'/></HorizontalLayout>"
          "</TabLayout><HorizontalLayout name='box'><Button name='inbox'/></HorizontalLayout>"
          "<Button name='out'/></VerticalLayout>");
    CControlUI* focused = pm_.FindControl(c.focused);
    pm_.SetFocus(focused);
    c.hide(pm_);
    // The focus is cleared only when the focused control lies under the hidden part.
    EXPECT_EQ(c.keeps_focus ? focused : nullptr, pm_.GetFocus());
    recorder_.seen.clear();
    LRESULT result = 0;
    // Space clicks the focused button; with the focus cleared nothing is clicked.
    pm_.MessageHandler(WM_KEYDOWN, VK_SPACE, 0, result);
    const std::vector<std::wstring> expected_clicks =
        c.keeps_focus ? std::vector<std::wstring>{std::wstring(L"click:") + c.focused + L":0"}
                      : std::vector<std::wstring>{};
    EXPECT_EQ(expected_clicks, recorder_.seen);
  }
  // The manager is given a null window before the window is destroyed.
  pm_.Init(nullptr);
  DestroyWindow(window);
}

}  // namespace
