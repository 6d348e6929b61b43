// Windows for real under Wine: creation from a skin in an in-memory archive,
// mouse and keyboard routing, dragging area, painting checked on the screen,
// and the failure path of a window without its layout.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/control_ui.h"
#include "toolkit/resource_manager.h"
#include "toolkit/resource_source.h"
#include "toolkit/testing/fixtures.h"
#include "toolkit/window_impl_base.h"

namespace {

class SampleWindow : public WindowImplBase {
 public:
  std::vector<std::wstring> clicks;
  std::vector<WPARAM> keys;
  std::vector<WPARAM> commands;
  bool block_close = false;
  bool initialised = false;
  bool finished = false;

 protected:
  const wchar_t* GetWindowClassName() const override { return L"ToolkitSampleWindow"; }
  std::wstring GetSkinFile() override { return L"Sample.xml"; }
  void InitWindow() override { initialised = pm_.FindControl(L"ok") != nullptr; }
  LRESULT ResponseDefaultKeyEvent(WPARAM key) override {
    keys.push_back(key);
    return key == VK_ESCAPE ? 1 : 0;
  }
  LRESULT OnSysCommand(UINT, WPARAM wparam, LPARAM, BOOL& handled) override {
    commands.push_back(wparam & 0xFFF0);
    handled = block_close && (wparam & 0xFFF0) == SC_CLOSE;
    return 0;
  }
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == L"click") clicks.push_back(msg.pSender->GetName());
    WindowImplBase::Notify(msg);
  }
  void OnFinalMessage(HWND hwnd) override {
    WindowImplBase::OnFinalMessage(hwnd);
    finished = true;
  }
};

void Pump() {
  MSG msg;
  for (int round = 0; round < 5; ++round) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(20);
  }
}

LPARAM At(const RECT& r) {
  return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static std::string archive = toolkit_testing::Fixture(L"test_skin.zip");
    CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_ZIPMEMORY);
    CResourceSource::SetResourceZip(archive.data(), static_cast<uint32_t>(archive.size()));
    CResourceManager::GetInstance()->Reset();
    CResourceManager::GetInstance()->LoadResource(L"res.xml");
  }
  void SetUp() override {
    ASSERT_NE(nullptr, window_.Create(nullptr, L"Sample", 0x96C80000, 0));
    SetWindowPos(window_, HWND_TOPMOST, 40, 40, 0, 0, SWP_NOSIZE);
    window_.ShowWindow();
    UpdateWindow(window_);
    Pump();
  }
  void TearDown() override {
    if (window_.GetHWND() != nullptr) DestroyWindow(window_);
  }
  RECT PosOf(const wchar_t* name) { return window_.GetPaintManager().FindControl(name)->GetPos(); }
  void Click(const RECT& r) {
    window_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(r));
    window_.SendMessage(WM_LBUTTONUP, 0, At(r));
  }

  SampleWindow window_;
};

TEST_F(WindowTest, CaptionlessWindowTakesLayoutSizeAndRunsInitHook) {
  LONG style = GetWindowLongW(window_, GWL_STYLE);
  EXPECT_EQ(0, style & WS_CAPTION);
  EXPECT_NE(0, style & WS_SYSMENU);
  EXPECT_NE(0, style & WS_CLIPCHILDREN);
  RECT client;
  GetClientRect(window_, &client);
  EXPECT_EQ(320, client.right);
  EXPECT_EQ(200, client.bottom);
  EXPECT_TRUE(window_.initialised);
  wchar_t name[64] = {};
  GetClassNameW(window_, name, 64);
  EXPECT_STREQ(L"ToolkitSampleWindow", name);
  EXPECT_EQ(static_cast<ULONG_PTR>(CS_DBLCLKS), GetClassLongPtrW(window_, GCL_STYLE));
}

// The layout that a paint does first leaves nothing invalid behind it, so
// one frame takes one paint.
TEST_F(WindowTest, PaintThatLaysOutLeavesNothingToPaintAgain) {
  RECT invalid;
  EXPECT_FALSE(GetUpdateRect(window_, &invalid, FALSE));
  window_.GetPaintManager().NeedUpdate();
  ASSERT_TRUE(GetUpdateRect(window_, &invalid, FALSE));
  UpdateWindow(window_);
  EXPECT_FALSE(GetUpdateRect(window_, &invalid, FALSE))
      << invalid.left << "," << invalid.top << " " << invalid.right << "," << invalid.bottom;
}

TEST_F(WindowTest, MouseClicksReachNotifierByName) {
  Click(PosOf(L"ok"));
  Click(PosOf(L"off"));  // disabled
  // Pressed on the button, released elsewhere: no click.
  window_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(PosOf(L"ok")));
  window_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 190));
  EXPECT_EQ(std::vector<std::wstring>{L"ok"}, window_.clicks);
}

TEST_F(WindowTest, EnterAndEscapeGoToDefaultKeyHookAndTabMovesFocus) {
  window_.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  window_.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  window_.SendMessage(WM_KEYDOWN, 'A', 0);
  EXPECT_EQ((std::vector<WPARAM>{VK_RETURN, VK_ESCAPE}), window_.keys);

  CPaintManagerUI& pm = window_.GetPaintManager();
  window_.SendMessage(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(pm.FindControl(L"closebtn"), pm.GetFocus());
  window_.SendMessage(WM_KEYDOWN, VK_TAB, 0);
  window_.SendMessage(WM_KEYDOWN, VK_TAB, 0);
  EXPECT_EQ(pm.FindControl(L"ok"), pm.GetFocus());  // after the check box
  window_.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(std::vector<std::wstring>{L"ok"}, window_.clicks);
}

TEST_F(WindowTest, TitleAreaDragsExceptOverButtons) {
  POINT title = {200, 20}, button = {0, 0}, body = {200, 100};
  RECT close = PosOf(L"closebtn");
  button = POINT{(close.left + close.right) / 2, (close.top + close.bottom) / 2};
  for (POINT* p : {&title, &button, &body}) ClientToScreen(window_, p);
  EXPECT_EQ(HTCAPTION, window_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(title.x, title.y)));
  EXPECT_EQ(HTCLIENT, window_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(button.x, button.y)));
  EXPECT_EQ(HTCLIENT, window_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(body.x, body.y)));
}

TEST_F(WindowTest, SystemCommandsGoToHookWhichMayKeepWindowOpen) {
  window_.block_close = true;
  window_.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_TRUE(IsWindow(window_));
  window_.block_close = false;
  window_.SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_EQ(nullptr, window_.GetHWND());
  EXPECT_TRUE(window_.finished);
  EXPECT_EQ((std::vector<WPARAM>{SC_CLOSE, SC_CLOSE}), window_.commands);
}

TEST_F(WindowTest, CloseButtonClosesThroughDefaultNotifyHandling) {
  Click(PosOf(L"closebtn"));
  Pump();
  EXPECT_EQ(nullptr, window_.GetHWND());
  EXPECT_TRUE(window_.finished);
}

// Reads the screen as the user sees it.
class ScreenShot {
 public:
  ScreenShot(int x, int y, int width, int height) : width_(width), pixels_(width * height) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
    GdiFlush();
    memcpy(pixels_.data(), bits, pixels_.size() * 4);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  // 0xRRGGBB
  uint32_t At(int x, int y) const { return pixels_[y * width_ + x] & 0xFFFFFF; }

 private:
  int width_;
  std::vector<uint32_t> pixels_;
};

bool Near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
    if (a - e > tolerance || e - a > tolerance) return false;
  }
  return true;
}

TEST_F(WindowTest, PaintsLayoutColoursPicturesWithAlphaAndAntiAliasedText) {
  POINT origin = {0, 0};
  ClientToScreen(window_, &origin);
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  ScreenShot shot(origin.x, origin.y, 320, 200);
  // What should be seen at a point, give or take |tolerance| per channel.
  struct Probe {
    const char* what;
    POINT at;
    uint32_t rgb;
    int tolerance = 2;
  } probes[] = {
      {"title bar", {200, 4}, 0x2060C0},
      {"opaque half of the picture", {14, 20}, 0xFF0000},
      // Half-transparent red over the title bar's blue.
      {"translucent half of the picture", {26, 20}, 0x8F3060, /*tolerance=*/12},
      {"body background", {300, 100}, 0xFFFFFF},
      {"progress fill", {40, 120}, 0x00A050},
      {"progress track", {280, 120}, 0xDDDDDD},
      {"enabled button", {18, 136}, 0x3070E0},
      {"disabled button", {126, 136}, 0xC0C0C0},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(Near(shot.At(p.at.x, p.at.y), p.rgb, p.tolerance))
        << p.what << ": 0x" << std::hex << shot.At(p.at.x, p.at.y);

  // The label's text: dark glyph pixels, and grey ones at their edges.
  RECT text = PosOf(L"text");
  int dark = 0, grey = 0;
  for (int y = text.top; y < text.bottom; ++y) {
    for (int x = text.left; x < text.right; ++x) {
      uint32_t c = shot.At(x, y);
      int g = (c >> 8) & 0xFF;
      if (g < 80) ++dark;
      else if (g < 220) ++grey;
    }
  }
  EXPECT_GT(dark, 40);
  EXPECT_GT(grey, 20);
}

// Takes a new DPI as the system announces it when the window moves to a
// monitor of another scale: with the window's rectangle scaled alike.
void ChangeDpi(HWND window, int dpi, int old_dpi) {
  RECT rect;
  GetWindowRect(window, &rect);
  RECT proposed = {rect.left, rect.top,
                   rect.left + MulDiv(rect.right - rect.left, dpi, old_dpi),
                   rect.top + MulDiv(rect.bottom - rect.top, dpi, old_dpi)};
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&proposed));
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
}

RECT ScaledRect(const RECT& r, int dpi) {
  return RECT{MulDiv(r.left, dpi, 96), MulDiv(r.top, dpi, 96), MulDiv(r.right, dpi, 96),
              MulDiv(r.bottom, dpi, 96)};
}

// At 150 % and 200 % the whole layout is the 96 DPI one scaled (the sample's
// numbers are even, so exactly), the mouse finds the controls where they
// now are, the title area grows with them, and the picture drawn is the
// skin's 2x drawing (blue), not the 1x one (red) enlarged.
TEST_F(WindowTest, DpiChangeScalesLayoutHitTestsTitleAreaAndPictures) {
  const wchar_t* const kNames[] = {L"title", L"badge", L"caption", L"closebtn", L"text",
                                   L"check", L"bar",   L"ok",      L"off"};
  std::vector<RECT> at_96;
  for (const wchar_t* name : kNames) at_96.push_back(PosOf(name));
  int old_dpi = 96;
  for (const int dpi : {144, 192}) {
    SCOPED_TRACE(dpi);
    ChangeDpi(window_, dpi, old_dpi);
    old_dpi = dpi;
    EXPECT_EQ(dpi, window_.GetPaintManager().GetDpi());
    RECT client;
    GetClientRect(window_, &client);
    EXPECT_EQ(MulDiv(320, dpi, 96), client.right);
    EXPECT_EQ(MulDiv(200, dpi, 96), client.bottom);
    for (size_t i = 0; i < at_96.size(); ++i) {
      const RECT expected = ScaledRect(at_96[i], dpi), actual = PosOf(kNames[i]);
      EXPECT_TRUE(EqualRect(&expected, &actual))
          << kNames[i] << ": " << actual.left << "," << actual.top << " " << actual.right << ","
          << actual.bottom;
    }
    CPaintManagerUI& pm = window_.GetPaintManager();
    for (const wchar_t* name : {L"ok", L"closebtn", L"check"}) {
      const RECT r = PosOf(name);
      const POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      EXPECT_EQ(pm.FindControl(name), pm.FindControl(centre)) << name;
    }
    // Below the 96 DPI title area, inside the scaled one.
    POINT title = {200, 50};
    ClientToScreen(window_, &title);
    EXPECT_EQ(HTCAPTION, window_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(title.x, title.y)));

    POINT origin = {0, 0};
    ClientToScreen(window_, &origin);
    const RECT badge = PosOf(L"badge");
    ScreenShot shot(origin.x, origin.y, client.right, client.bottom);
    const uint32_t opaque_half = shot.At(badge.left + 2, (badge.top + badge.bottom) / 2);
    EXPECT_TRUE(Near(opaque_half, 0x0000FF, 2)) << "0x" << std::hex << opaque_half;
  }
  window_.clicks.clear();
  Click(PosOf(L"ok"));
  EXPECT_EQ(std::vector<std::wstring>{L"ok"}, window_.clicks);
  ChangeDpi(window_, 96, old_dpi);
  POINT title = {200, 50};
  ClientToScreen(window_, &title);
  EXPECT_EQ(HTCLIENT, window_.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(title.x, title.y)));
}

// The keyboard focus outline at 200 %: a dotted line two pixels wide, four
// pixels inside the button (one pixel, two inside, at 96 DPI).
TEST_F(WindowTest, FocusOutlineScalesWithDpi) {
  ChangeDpi(window_, 192, 96);
  window_.SendMessage(WM_KEYDOWN, VK_TAB, 0);
  window_.SendMessage(WM_KEYDOWN, VK_TAB, 0);
  window_.SendMessage(WM_KEYDOWN, VK_TAB, 0);
  ASSERT_EQ(window_.GetPaintManager().FindControl(L"ok"), window_.GetPaintManager().GetFocus());
  RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  POINT origin = {0, 0};
  ClientToScreen(window_, &origin);
  const RECT ok = PosOf(L"ok");
  ScreenShot shot(origin.x + ok.left, origin.y + ok.top, ok.right - ok.left, ok.bottom - ok.top);
  // Pixels along the left part of the outline's columns that are not the
  // button's blue.
  const auto marked = [&](int column) {
    int count = 0;
    for (int y = 8; y < ok.bottom - ok.top - 8; ++y)
      count += !Near(shot.At(column, y), 0x3070E0, 8);
    return count;
  };
  EXPECT_EQ(0, marked(3));
  EXPECT_GT(marked(4), 4);
  EXPECT_GT(marked(5), 4);
  EXPECT_EQ(0, marked(6));
}

// In high contrast the skin's colours give way to the system's: window and
// button backgrounds, the progress fill; the picture with transparency stays.
// Off again, the skin's colours return. (Wine's SPI_GETHIGHCONTRAST always
// answers "off", so the switch is thrown directly.)
TEST_F(WindowTest, HighContrastDrawsInSystemColours) {
  const auto rgb = [](int index) {
    const COLORREF c = GetSysColor(index);
    return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  };
  // The colour at a point with the skin's colours and in high contrast.
  struct Probe {
    const char* what;
    POINT at;
    uint32_t skin, system;
  } probes[] = {
      {"title bar", {200, 4}, 0x2060C0, rgb(COLOR_WINDOW)},
      {"progress fill", {40, 120}, 0x00A050, rgb(COLOR_HIGHLIGHT)},
      {"enabled button", {18, 136}, 0x3070E0, rgb(COLOR_BTNFACE)},
      {"opaque half of the picture", {14, 20}, 0xFF0000, 0xFF0000},
  };
  POINT origin = {0, 0};
  ClientToScreen(window_, &origin);
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on ? "high contrast" : "skin");
    window_.GetPaintManager().SetHighContrast(on);
    EXPECT_EQ(on, window_.GetPaintManager().IsHighContrast());
    UpdateWindow(window_);
    Pump();
    ScreenShot shot(origin.x, origin.y, 320, 200);
    for (const Probe& p : probes) {
      EXPECT_TRUE(Near(shot.At(p.at.x, p.at.y), on ? p.system : p.skin, 2))
          << p.what << ": 0x" << std::hex << shot.At(p.at.x, p.at.y);
    }
  }
  // The system's own answer under Wine: no high contrast.
  window_.GetPaintManager().SetHighContrast(true);
  window_.SendMessage(WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  EXPECT_FALSE(window_.GetPaintManager().IsHighContrast());
}

TEST(WindowFailure, MissingRootLayoutShowsErrorBoxAndExitsWithOne) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring probe(path);
  probe = probe.substr(0, probe.find_last_of(L"\\/") + 1) + L"failing_window_probe.exe";
  std::wstring command = L"\"" + probe + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  HWND box = nullptr;
  for (int i = 0; i < 200 && box == nullptr; ++i) {
    Sleep(100);
    box = FindWindowW(nullptr, L"Duilib");
  }
  ASSERT_NE(nullptr, box);
  wchar_t text[256] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 256);
  EXPECT_STREQ(L"加载资源文件失败：Missing.xml", text);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 30000));
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(1u, code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}

}  // namespace
