// What start-up passes on to the companion, and when it runs without window.
#include "engine/startup/unattended_uninstall.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/command_line_switches.h"
#include "engine/settings_store.h"
#include "engine/sweepora_composer.h"
#include "engine/testing/test_support.h"
#include "engine/tidovan_script.h"
#include "engine/ui_task_dispatcher.h"

namespace {

TEST(UnattendedUninstallTest, CompanionGetsTheKnownSwitchesOnly) {
  struct {
    std::vector<std::wstring> arguments;
    std::wstring companion;
    bool unattended;
  } cases[] = {
      {{L"C:\\P\\Sweepora.exe"}, L"unstall", false},
      {{L"C:\\P\\Sweepora.exe", L"silent"}, L"unstall silent", true},
      {{L"C:\\P\\Sweepora.exe", L"SILENT", L"DeleteUserData"}, L"unstall silent deleteuserdata", true},
      {{L"C:\\P\\Sweepora.exe", L"deleteuserdata"}, L"unstall deleteuserdata", false},
      // A value after "=" still names the switch, and is not passed on.
      {{L"C:\\P\\Sweepora.exe", L"silent=\"x & calc\""}, L"unstall silent", true},
      // Three pieces are no switch at all; other words are dropped.
      {{L"C:\\P\\Sweepora.exe", L"silent==1", L"/quiet", L"x\" y"}, L"unstall", false},
  };
  for (const auto& c : cases) {
    CommandLineSwitches switches;
    for (const std::wstring& argument : c.arguments)
      switches.AddArgument(argument);
    EXPECT_EQ(c.companion, CompanionArguments(switches));
    EXPECT_EQ(c.unattended, IsUnattendedRequest(switches));
  }
}

// Refuses to make any window: a dispatch window of this class cannot be
// created, as when the system is out of window resources.
LRESULT CALLBACK RefusingWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE)
    return FALSE;
  return DefWindowProcW(window, message, wparam, lparam);
}

// Runs RunScriptWithoutWindow on a thread of its own (its UI thread) with
// steps that only count themselves; the dispatch window class is replaced by
// one that refuses windows when |refuse_window|. Answers the exit code, or -1
// when the run had not ended after ten seconds (its loop is then ended).
int RunCountingScript(bool refuse_window, int* steps_run) {
  testing_support::ScopedTempFolder log_folder(L"unattended test");
  SettingsStore settings;
  settings.Set(kSettingInstallPath, log_folder.path() + L"\\no install");
  std::atomic<int> steps{0};
  ScriptActions actions;
  actions.pause = [] {};
  actions.end_processes = [&steps](const std::wstring&) {
    ++steps;
    return InstallFolderVerdict::kAccepted;
  };
  actions.unregister_plugins = [&steps](const std::wstring&) { return ++steps > 0; };
  actions.remove_shortcuts = [&steps](RemovalOutcome*) { return ++steps > 0; };
  actions.check_install_folder = [](const std::wstring&) {
    return InstallFolderVerdict::kAccepted;
  };
  actions.remove_registry_keys = [&steps](UninstallEntry) { return ++steps > 0; };
  actions.remove_install_folder = [&steps](const std::wstring&, RemovalOutcome*) {
    ++steps;
    return InstallFolderVerdict::kAccepted;
  };
  actions.remove_user_data = [&steps](RemovalOutcome*) { return ++steps > 0; };
  actions.send_report = [&steps] { return ++steps > 0; };
  CTidovanScript script(&settings, actions);
  script.set_log_path(log_folder.path() + L"\\uninstall.log");

  HINSTANCE instance = GetModuleHandleW(nullptr);
  // Only possible while no dispatch window exists; the class is registered
  // again by the next CreateDispatchWindow.
  UnregisterClassW(kUiTaskDispatchClass, instance);
  if (refuse_window) {
    WNDCLASSEXW refusing = {};
    refusing.cbSize = sizeof(refusing);
    refusing.lpfnWndProc = RefusingWindowProc;
    refusing.hInstance = instance;
    refusing.lpszClassName = kUiTaskDispatchClass;
    EXPECT_NE(0, RegisterClassExW(&refusing));
  }
  std::atomic<int> result{-1};
  std::atomic<DWORD> ui_thread{0};
  HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread ui([&] {
    ui_thread = GetCurrentThreadId();
    result = RunScriptWithoutWindow(&script);
    SetEvent(ended);
  });
  if (WaitForSingleObject(ended, 10000) != WAIT_OBJECT_0) {
    // Still waiting for a finish that can never come: end its loop.
    PostThreadMessageW(ui_thread, WM_QUIT, 0, 0);
  }
  ui.join();
  CloseHandle(ended);
  GetSweeporaComposer()->WaitForWorkers();
  UnregisterClassW(kUiTaskDispatchClass, instance);
  *steps_run = steps;
  return result;
}

TEST(UnattendedUninstallTest, RunEndsWithItsFinish) {
  int steps = 0;
  EXPECT_EQ(0, RunCountingScript(false, &steps));
  EXPECT_EQ(7, steps);
  EXPECT_EQ(nullptr, GetDispatchWindow());
}

// Without the dispatch window no report, and so no finish, could ever arrive:
// the run must fail at once instead of waiting for ever, and start nothing.
TEST(UnattendedUninstallTest, DispatchWindowThatCannotBeMadeFailsTheRun) {
  int steps = 0;
  // The installer's "fatal error", which deployment tools know.
  EXPECT_EQ(1603, RunCountingScript(true, &steps));
  EXPECT_EQ(0, steps);
}

}  // namespace
