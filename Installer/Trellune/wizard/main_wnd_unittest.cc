// The wizard window for real under Wine: built from small layouts written to
// a folder, driven by clicks, keys and system commands sent to the window,
// with a recording uninstall engine in place of the composer, whose reports
// the tests deliver as the dispatcher would, on this thread.
#include "wizard/main_wnd.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/settings_store.h"
#include "toolkit/button_ui.h"
#include "toolkit/option_ui.h"
#include "toolkit/progress_ui.h"
#include "toolkit/resource_manager.h"
#include "toolkit/resource_source.h"
#include "toolkit/tab_layout_ui.h"
#include "wizard/progress_widget.h"
#include "wizard/taskbar_progress.h"
#include "wizard/welcome_widget.h"

namespace {

// Page elements sit in stepTabLayout in the order welcome, progress, complete, so their page
// indices are 0, 1 and 2. The three backgrounds are stacked in one Container, so ShowPage decides
// by visibility alone which one shows. The builder does not know the page elements, so it asks
// CMainWnd::CreateControl for each of them.
const char kDlgMain[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300" caption="0,0,0,30">
  <VerticalLayout>
    <HorizontalLayout height="30">
      <Control/>
      <Button name="btnMin" width="30"/>
      <Button name="btnClose" width="30"/>
    </HorizontalLayout>
    <Container>
      <Control name="layoutWelcomeBg"/>
      <Control name="layoutProgressBg"/>
      <Control name="layoutCompleteBg"/>
      <TabLayout name="stepTabLayout">
        <WelcomeWidget/>
        <ProgressWidget/>
        <CompleteWidget/>
      </TabLayout>
    </Container>
  </VerticalLayout>
</Window>)";

// The box is declared selected: the page must clear it.
const char kWelcome[] = R"(<?xml version="1.0" encoding="utf-8"?>
<VerticalLayout>
  <CheckBox name="checkboxDeleteUserData" height="30" selected="true"/>
  <Control/>
  <Button name="btnStepInstall" height="40"/>
</VerticalLayout>)";

// With no check box, the welcome page's delete_user_data() is null and StartUninstall writes 0.
const char kWelcomeWithoutBox[] = R"(<?xml version="1.0" encoding="utf-8"?>
<VerticalLayout>
  <Control/>
  <Button name="btnStepInstall" height="40"/>
</VerticalLayout>)";

// The names the progress page drives are labInstallingText for the step text, progInstaingPos for
// the bar (range 0 to 100) and labInstallingPosText for the percentage, which starts at "0%".
const char kProgress[] = R"(<?xml version="1.0" encoding="utf-8"?>
<VerticalLayout>
  <Label name="labInstallingText" height="30"/>
  <Progress name="progInstaingPos" height="10" padding="0,10,0,0" min="0" max="100" value="0"/>
  <Label name="labInstallingPosText" height="30" text="0%"/>
</VerticalLayout>)";

// Both notices start hidden, so only OnFinish's ShowWhen can make one visible, and only when the
// engine's flag answers true.
const char kComplete[] = R"(<?xml version="1.0" encoding="utf-8"?>
<VerticalLayout>
  <Label name="labLeftNotice" height="30" visible="false"/>
  <Label name="labRestartNotice" height="30" visible="false"/>
  <Control/>
  <Button name="btnInstallComplete" height="40"/>
</VerticalLayout>)";

// An empty resource index; UseSkin loads it after pointing the resource manager at the folder.
const char kRes[] = R"(<?xml version="1.0" encoding="utf-8"?><Res/>)";

// The tag and the process id keep the box and no-box skins apart, and keep apart runs in different
// processes. The result ends in a backslash, so file names append directly.
std::wstring MakeSkinFolder(const wchar_t* tag, const char* welcome) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"wizard_test_skin_" + tag + L"_" +
                        std::to_wstring(GetCurrentProcessId()) + L"\\";
  // The result is not checked: a folder left from an earlier run is reused, and CREATE_ALWAYS
  // below overwrites its files.
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::pair<const wchar_t*, const char*> files[] = {
      {L"DlgMain.xml", kDlgMain}, {L"Welcome.xml", welcome}, {L"Progress.xml", kProgress},
      {L"Complete.xml", kComplete}, {L"res.xml", kRes}};
  for (const auto& file : files) {
    const std::wstring path = folder + file.first;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // Writes the UTF-8 bytes without the terminating zero, which strlen does not count; each
    // layout declares utf-8.
    WriteFile(handle, file.second, static_cast<DWORD>(strlen(file.second)), &written, nullptr);
    CloseHandle(handle);
  }
  return folder;
}

// Three rounds with 10 ms pauses also run messages posted while earlier ones were handled, such as
// the chain a close starts. The WM_QUIT that OnFinalMessage posts has no window, so it is removed
// here and dispatching it does nothing.
void Pump() {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

// Packs the rectangle's midpoint as x in the low word and y in the high word; for example,
// {370,0,400,30} gives (385,15).
LPARAM CentreOf(const RECT& r) { return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// The engine as the window sees it: records each start and keeps the
// callbacks, answering with |result|.
struct RecordingEngine {
  // What start answers; -1 makes StartUninstall return before setting running or showing the
  // progress page.
  int result = 0;
  int starts = 0;
  // Read through the lambdas only when OnFinish runs, so a test may set them any time before it
  // calls finish.
  bool restart_needed = false;
  bool product_left = false;
  // Kept so that tests can deliver reports by calling them directly on this thread.
  ProgressCallback progress;
  StateCallback state;
  FinishCallback finish;

  UninstallEngine Make() {
    UninstallEngine engine;
    // Captures this, so this engine must outlive the window; the fixture declares engine_ before
    // window_, which means window_ is destroyed first.
    engine.start = [this](const ProgressCallback& p, const StateCallback& s, const FinishCallback& f) {
      ++starts;
      progress = p;
      state = s;
      finish = f;
      return result;
    };
    engine.restart_needed = [this] { return restart_needed; };
    engine.product_left = [this] { return product_left; };
    return engine;
  }
};

class MainWndTest : public ::testing::Test {
 protected:
  // The program initialises COM before the wizard; the taskbar needs it.
  static void SetUpTestSuite() { CoInitialize(nullptr); }
  void UseSkin(const char* welcome) {
    // The tag is chosen by pointer identity: only the kWelcome array itself gets "box", and any
    // other welcome layout goes to the "nobox" folder.
    const std::wstring folder = MakeSkinFolder(welcome == kWelcome ? L"box" : L"nobox", welcome);
    CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_FILE);
    CResourceSource::SetResourcePath(folder);
    CResourceManager::GetInstance()->Reset();
    CResourceManager::GetInstance()->LoadResource(L"res.xml");
  }
  void Open(const char* welcome = kWelcome) {
    UseSkin(welcome);
    // Cleared before the window exists, so a DeleteUserDat written by an earlier test cannot
    // satisfy this test's expectations.
    SettingsStore::Instance().Clear();
    window_ = std::make_unique<CMainWnd>(engine_.Make());
    // The same title and style that RunWizard uses. The style includes WS_CAPTION, which the first
    // test expects to be gone once the window exists.
    ASSERT_NE(nullptr, window_->Create(nullptr, L"卸载向导", 0x96C80000, 0));
    window_->ShowWindow();
    Pump();
  }
  void TearDown() override {
    // Several tests close the window themselves, so it is destroyed only while it still exists.
    // Pump then takes away the quit message that OnFinalMessage posts.
    if (window_ && IsWindow(window_->GetHWND())) DestroyWindow(window_->GetHWND());
    Pump();
  }
  CControlUI* Find(const wchar_t* name) { return window_->GetPaintManager().FindControl(name); }
  void Click(const wchar_t* name) {
    CControlUI* control = Find(name);
    ASSERT_NE(nullptr, control) << name;
    // Lays out first so that GetPos gives the control's place on the page now shown, at the
    // window's current size.
    window_->GetPaintManager().UpdateLayout();
    LPARAM at = CentreOf(control->GetPos());
    // Both messages are sent at the same point, so they arrive as one press and release on that
    // control. They are sent synchronously, and Pump then runs whatever they posted.
    window_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    window_->SendMessage(WM_LBUTTONUP, 0, at);
    Pump();
  }
  void Key(WPARAM key) {
    // A bare key-down with no repeat or scan data; the tests expect the window's default-key
    // handling to act on it.
    window_->SendMessage(WM_KEYDOWN, key, 0);
    Pump();
  }
  int Page() { return static_cast<CTabLayoutUI*>(Find(L"stepTabLayout"))->GetCurSel(); }
  // Visibility of the welcome, progress and complete backgrounds.
  std::vector<bool> Backgrounds() {
    // Same order as the backgrounds array in ShowPage: welcome, progress, complete.
    return {Find(L"layoutWelcomeBg")->IsVisible(), Find(L"layoutProgressBg")->IsVisible(),
            Find(L"layoutCompleteBg")->IsVisible()};
  }
  bool WindowAlive() { return IsWindow(window_->GetHWND()) != FALSE; }
  // An unchecked cast: the welcome layout declares this element as a CheckBox.
  COptionUI* Box() { return static_cast<COptionUI*>(Find(L"checkboxDeleteUserData")); }
  CProgressWidget* ProgressPage() {
    return static_cast<CProgressWidget*>(window_->page(kProgressWidget));
  }

  RecordingEngine engine_;
  // Declared after engine_ so it is destroyed before it; the callbacks bound into the window never
  // outlive the engine they came from.
  std::unique_ptr<CMainWnd> window_;
};

TEST_F(MainWndTest, OpensOnWelcomeWithPagesHandlersAndClearedBox) {
  Open();
  wchar_t name[32] = {};
  GetClassNameW(window_->GetHWND(), name, 32);
  EXPECT_STREQ(L"Trellune", name);
  // WS_CAPTION (0x00C00000) is part of the style passed to Create, so a zero here shows the
  // toolkit removed it.
  EXPECT_EQ(0, GetWindowLongW(window_->GetHWND(), GWL_STYLE) & WS_CAPTION);

  ASSERT_NE(nullptr, window_->page(kWelcomeWidget));
  EXPECT_EQ(0, window_->page(kWelcomeWidget)->page_index());
  EXPECT_EQ(1, window_->page(kProgressWidget)->page_index());
  EXPECT_EQ(2, window_->page(kCompleteWidget)->page_index());
  // The builder placed each page where its element stands.
  auto* tab = static_cast<CTabLayoutUI*>(Find(L"stepTabLayout"));
  EXPECT_EQ(window_->page(kWelcomeWidget), tab->GetItemAt(0));
  EXPECT_EQ(window_->page(kCompleteWidget), tab->GetItemAt(2));

  EXPECT_EQ(0, Page());
  EXPECT_EQ((std::vector<bool>{true, false, false}), Backgrounds());
  ASSERT_NE(nullptr, Box());
  // The layout declares the box selected="true", so this shows the welcome page clears it.
  EXPECT_FALSE(Box()->IsSelected());

  const auto& clicks = window_->handlers().at(L"click");
  std::vector<std::wstring> names;
  for (const auto& entry : clicks) names.push_back(entry.control_name);
  // Rows keep the order InitWindow registered them in.
  EXPECT_EQ((std::vector<std::wstring>{L"btnMin", L"btnClose", L"btnStepInstall", L"btnInstallComplete"}),
            names);

  // The product icon (this test program carries it as the wizard does), big
  // and small, at 96 DPI.
  for (const auto& icon : {std::make_pair(ICON_BIG, 32), std::make_pair(ICON_SMALL, 16)}) {
    // At 96 DPI, MulDiv(32, 96, 96) gives 32 and the small icon 16; at 144 DPI the same code would
    // load 48 and 24.
    HICON handle = reinterpret_cast<HICON>(window_->SendMessage(WM_GETICON, icon.first, 0));
    ASSERT_NE(nullptr, handle) << icon.second;
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(handle, &info));
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
    EXPECT_EQ(icon.second, bitmap.bmWidth);
    // GetIconInfo hands the caller copies of both bitmaps, which are deleted here.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
}

TEST_F(MainWndTest, StartReadsTheBoxAtThatMomentAndShowsProgress) {
  Open();
  Click(L"checkboxDeleteUserData");
  EXPECT_TRUE(Box()->IsSelected());
  Click(L"btnStepInstall");
  EXPECT_EQ(1, engine_.starts);
  // The setting reads back as the string "1", written from the box's state at the moment of the
  // click.
  EXPECT_EQ(L"1", SettingsStore::Instance().Get(L"DeleteUserDat"));
  EXPECT_TRUE(window_->running());
  EXPECT_EQ(1, Page());
  EXPECT_EQ((std::vector<bool>{false, true, false}), Backgrounds());
  // Toggling afterwards changes nothing that was written.
  Box()->Selected(false);
  // The choice is read only at the start, so later toggles leave the stored "0" or "1" as it was.
  EXPECT_EQ(L"1", SettingsStore::Instance().Get(L"DeleteUserDat"));
}

TEST_F(MainWndTest, RefusedStartStaysOnWelcomeButHasWrittenTheChoice) {
  engine_.result = -1;
  Open();
  Click(L"btnStepInstall");
  EXPECT_EQ(1, engine_.starts);
  // StartUninstall writes the setting before calling start, so a refused start still leaves "0"
  // stored.
  EXPECT_EQ(L"0", SettingsStore::Instance().Get(L"DeleteUserDat"));
  EXPECT_FALSE(window_->running());
  EXPECT_EQ(0, Page());
  // It can be tried again, with Enter too.
  engine_.result = 0;
  // running_ stayed false after the refusal, so Enter is free to start again.
  Key(VK_RETURN);
  EXPECT_EQ(2, engine_.starts);
  EXPECT_TRUE(window_->running());
}

TEST_F(MainWndTest, WelcomeWithoutBoxKeepsUserData) {
  Open(kWelcomeWithoutBox);
  // The cast holds because the builder placed the CWelcomeWidget made by CreateControl.
  EXPECT_EQ(nullptr, static_cast<CWelcomeWidget*>(window_->page(kWelcomeWidget))->delete_user_data());
  Click(L"btnStepInstall");
  EXPECT_EQ(L"0", SettingsStore::Instance().Get(L"DeleteUserDat"));
  EXPECT_TRUE(window_->running());
}

TEST_F(MainWndTest, KeysAndSystemCloseThroughTheWholeRun) {
  Open();
  // Welcome: Escape does nothing, Enter starts.
  Key(VK_ESCAPE);
  EXPECT_TRUE(WindowAlive());
  EXPECT_EQ(0, engine_.starts);
  Key(VK_RETURN);
  EXPECT_EQ(1, engine_.starts);
  EXPECT_EQ(1, Page());

  // Uninstalling: Enter, Escape, the system close and Alt+F4 are ignored.
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  window_->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  // Bit 29 of lParam is the context code that marks Alt as held. The default window procedure
  // turns Alt+F4 into SC_CLOSE, which OnSysCommand swallows while the uninstall runs.
  window_->SendMessage(WM_SYSKEYDOWN, VK_F4, 1 << 29);
  Pump();
  EXPECT_EQ(1, engine_.starts);
  EXPECT_TRUE(WindowAlive());

  // Reports, as the dispatcher runs them.
  engine_.progress(L"正在删除注册表...", 40);
  EXPECT_EQ(L"正在删除注册表...", Find(L"labInstallingText")->GetText());
  EXPECT_EQ(L"40%", Find(L"labInstallingPosText")->GetText());
  EXPECT_EQ(40, static_cast<CProgressUI*>(Find(L"progInstaingPos"))->GetValue());
  // OnStateChanged ignores every state, so the page and the running flag stay as they were.
  engine_.state(eStateNotStarted);
  EXPECT_TRUE(window_->running());
  EXPECT_EQ(1, Page());

  // The finish shows the complete page even below 100.
  engine_.finish();
  EXPECT_FALSE(window_->running());
  EXPECT_TRUE(window_->completed());
  EXPECT_EQ(2, Page());
  EXPECT_EQ((std::vector<bool>{false, false, true}), Backgrounds());
  EXPECT_FALSE(Find(L"labRestartNotice")->IsVisible());
  EXPECT_FALSE(Find(L"labLeftNotice")->IsVisible());
  // Escape is handled but does nothing even on the complete page; only Enter then closes.
  Key(VK_ESCAPE);
  EXPECT_TRUE(WindowAlive());
  Key(VK_RETURN);
  EXPECT_FALSE(WindowAlive());
  EXPECT_EQ(1, engine_.starts);
}

TEST_F(MainWndTest, SystemCloseClosesBeforeTheStart) {
  Open();
  // running_ is still false here, so SC_CLOSE is not swallowed and the window closes.
  window_->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_FALSE(WindowAlive());
}

TEST_F(MainWndTest, SystemCloseClosesAfterTheFinishWithRestartNotice) {
  engine_.restart_needed = true;
  Open();
  Click(L"btnStepInstall");
  // OnFinish reads restart_needed, set to true before Open, and shows the restart notice.
  engine_.finish();
  EXPECT_TRUE(Find(L"labRestartNotice")->IsVisible());
  window_->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_FALSE(WindowAlive());
}

// A refused folder (or anything else left) is told on the complete page, on
// its own or beside the restart notice.
TEST_F(MainWndTest, CompletePageTellsWhatWasLeft) {
  // Only the left flag is set, so the restart notice stays hidden beside it.
  engine_.product_left = true;
  Open();
  Click(L"btnStepInstall");
  engine_.finish();
  EXPECT_TRUE(Find(L"labLeftNotice")->IsVisible());
  EXPECT_FALSE(Find(L"labRestartNotice")->IsVisible());
}

TEST_F(MainWndTest, CloseButtonClosesWhileRunning) {
  Open();
  Click(L"btnStepInstall");
  ASSERT_TRUE(window_->running());
  // The close button is a click row of its own and does not check running_, so it closes even
  // mid-run.
  Click(L"btnClose");
  EXPECT_FALSE(WindowAlive());
  // Reports posted before the close still reach the window object.
  engine_.progress(L"正在删除文件...", 60);
  EXPECT_EQ(L"60%", Find(L"labInstallingPosText")->GetText());
}

TEST_F(MainWndTest, FinishButtonAndMinimiseButton) {
  Open();
  Click(L"btnMin");
  EXPECT_TRUE(IsIconic(window_->GetHWND()));
  // Restored before the next click, so that click lands on a shown window.
  ShowWindow(window_->GetHWND(), SW_RESTORE);
  Pump();
  Click(L"btnStepInstall");
  Click(L"btnMin");
  EXPECT_TRUE(IsIconic(window_->GetHWND()));
  ShowWindow(window_->GetHWND(), SW_RESTORE);
  engine_.finish();
  Pump();
  Click(L"btnInstallComplete");
  EXPECT_FALSE(WindowAlive());
}

TEST_F(MainWndTest, ClicksFromUnregisteredNamesReachNoWizardHandler) {
  Open();
  // Names that differ only in case, or are empty, find no row, because the table matches the exact
  // name.
  for (const wchar_t* name : {L"btnstepinstall", L"BTNSTEPINSTALL", L""}) {
    CButtonUI impostor;
    impostor.SetName(name);
    TNotifyUI msg;
    msg.sType = L"click";
    msg.pSender = &impostor;
    window_->Notify(msg);
  }
  EXPECT_EQ(0, engine_.starts);
  EXPECT_TRUE(WindowAlive());
  // The toolkit's own names still work through the default handling.
  CButtonUI close_button;
  // "closebtn" has no row in the wizard's table, so it falls through to WindowImplBase::Notify,
  // which closes the window.
  close_button.SetName(L"closebtn");
  TNotifyUI msg;
  msg.sType = L"click";
  msg.pSender = &close_button;
  window_->Notify(msg);
  Pump();
  EXPECT_FALSE(WindowAlive());
}

TEST_F(MainWndTest, ProgressPageEdgePositions) {
  Open();
  CProgressWidget* page = ProgressPage();
  auto* bar = static_cast<CProgressUI*>(Find(L"progInstaingPos"));
  CControlUI* label = Find(L"labInstallingPosText");
  page->SetProgress(0);
  EXPECT_EQ(L"0%", label->GetText());
  page->SetProgress(100);
  EXPECT_EQ(L"100%", label->GetText());
  EXPECT_EQ(100, bar->GetValue());
  label->SetText(L"x");
  // The label is rewritten even when the position has not changed, so the "x" is replaced.
  page->SetProgress(100);
  EXPECT_EQ(L"100%", label->GetText());
  EXPECT_EQ(100, bar->GetValue());
  page->SetProgress(-5);
  EXPECT_EQ(L"-5%", label->GetText());
  // Positions outside 0 to 100 change only the label; the bar keeps its last value of 100.
  EXPECT_EQ(100, bar->GetValue());
  page->SetProgress(250);
  EXPECT_EQ(L"250%", label->GetText());
  EXPECT_EQ(100, bar->GetValue());
}

// A report changes the step text, the percentage and the bar, and the window
// is told once: its update region is the one rectangle around the three (the
// bar stands apart from the text), not the whole page.
TEST_F(MainWndTest, ProgressReportInvalidatesWhatChangedOnce) {
  Open();
  Click(L"btnStepInstall");
  ASSERT_EQ(1, Page());
  const HWND hwnd = window_->GetHWND();
  // Painting first empties the update region, so what the report invalidates is all that is
  // measured.
  UpdateWindow(hwnd);
  ASSERT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));

  engine_.progress(L"正在删除注册表...", 40);
  RECT expected = {};
  // The expected region is the smallest rectangle that holds all three controls. The bar's padding
  // sets it apart from the step text above it.
  for (const wchar_t* name : {L"labInstallingText", L"progInstaingPos", L"labInstallingPosText"}) {
    const RECT pos = Find(name)->GetPos();
    UnionRect(&expected, &expected, &pos);
  }
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  // SIMPLEREGION means the update region is a single rectangle, so one invalidation covered all
  // three changes.
  EXPECT_EQ(SIMPLEREGION, GetUpdateRgn(hwnd, region, FALSE));
  RECT invalid = {};
  GetRgnBox(region, &invalid);
  DeleteObject(region);
  EXPECT_TRUE(EqualRect(&expected, &invalid))
      << invalid.left << "," << invalid.top << "," << invalid.right << "," << invalid.bottom;
}

TEST_F(MainWndTest, TaskbarButtonFollowsTheReportsUntilReleased) {
  Open();
  TaskbarProgress& taskbar = TaskbarProgress::Instance();
  Click(L"btnStepInstall");
  // Created when the uninstall starts.
  ASSERT_TRUE(taskbar.HasInterface() || taskbar.failed());
  if (!taskbar.HasInterface()) GTEST_SKIP() << "no taskbar list in this system";
  engine_.progress(L"正在删除注册表...", 40);
  EXPECT_EQ(S_OK, taskbar.last_result());
  taskbar.Release();
  EXPECT_FALSE(taskbar.HasInterface());
  // Without the interface the page still follows.
  engine_.progress(L"正在删除文件...", 55);
  EXPECT_EQ(L"55%", Find(L"labInstallingPosText")->GetText());
}

}  // namespace
