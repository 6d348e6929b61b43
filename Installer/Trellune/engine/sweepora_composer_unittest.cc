// The composer and the script together, on a real dispatch window: what the
// window's callbacks see of a run, in which order and on which thread. The
// removal steps are replaced by recorders and the pauses by nothing.
#include "engine/sweepora_composer.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/settings_store.h"
#include "engine/testing/test_support.h"
#include "engine/tidovan_script.h"
#include "engine/ui_task_dispatcher.h"

namespace {

// What the worker did, in order: "pause" or the name of a step action.
class WorkerRecord {
 public:
  void Add(const std::wstring& event) {
    std::lock_guard<std::mutex> lock(lock_);
    events_.push_back(event);
  }
  std::vector<std::wstring> events() const {
    std::lock_guard<std::mutex> lock(lock_);
    return events_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::wstring> events_;
};

ScriptActions RecordingActions(WorkerRecord* record) {
  ScriptActions actions;
  actions.pause = [record] { record->Add(L"pause"); };
  actions.end_processes = [record](const std::wstring& folder) {
    record->Add(L"processes " + folder);
    return InstallFolderVerdict::kAccepted;
  };
  actions.unregister_plugins = [record](const std::wstring& folder) {
    record->Add(L"plugins " + folder);
    return true;
  };
  actions.remove_shortcuts = [record](RemovalOutcome*) { record->Add(L"shortcuts"); return false; };
  actions.check_install_folder = [](const std::wstring&) {
    return InstallFolderVerdict::kAccepted;
  };
  actions.remove_registry_keys = [record](UninstallEntry entry) {
    record->Add(entry == UninstallEntry::kKeep ? L"registry, entry kept" : L"registry");
    return true;
  };
  actions.remove_install_folder = [record](const std::wstring& folder, RemovalOutcome*) {
    record->Add(L"folder " + folder);
    return InstallFolderVerdict::kAccepted;
  };
  actions.remove_user_data = [record](RemovalOutcome*) { record->Add(L"userdata"); return false; };
  actions.send_report = [record] { record->Add(L"report"); return true; };
  return actions;
}

// What the window saw, in order, and on which threads.
struct WindowRecord {
  std::vector<std::pair<std::wstring, int>> progress;
  std::vector<int> states;
  int finishes = 0;
  // Progress reports seen before the finish report.
  size_t progress_at_finish = 0;
  bool all_on_ui_thread = true;
};

class ComposerTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateDispatchWindow();
    ASSERT_NE(nullptr, GetDispatchWindow());
    ui_thread_ = GetCurrentThreadId();
    settings_.Set(kSettingInstallPath, L"C:\\Program Files\\Pomerix");
    settings_.Set(kSettingDeleteUserDat, L"0");
    log_path_ = log_folder_.path() + L"\\Sweepora-uninstall.log";
  }
  void TearDown() override {
    composer_.WaitForWorkers();
    DestroyDispatchWindow();
  }

  ProgressCallback Progress(WindowRecord* window) {
    return [this, window](const std::wstring& message, int percent) {
      window->progress.emplace_back(message, percent);
      window->all_on_ui_thread &= GetCurrentThreadId() == ui_thread_;
    };
  }
  StateCallback State(WindowRecord* window) {
    return [this, window](const eState& state) {
      window->states.push_back(state);
      window->all_on_ui_thread &= GetCurrentThreadId() == ui_thread_;
    };
  }
  FinishCallback Finish(WindowRecord* window) {
    return [this, window] {
      ++window->finishes;
      window->progress_at_finish = window->progress.size();
      window->all_on_ui_thread &= GetCurrentThreadId() == ui_thread_;
    };
  }

  // Lets the worker finish, then runs on this (UI) thread every report it
  // posted, the way the window's message loop would.
  void FinishWorkerAndPump() {
    composer_.WaitForWorkers();
    EXPECT_FALSE(composer_.IsWorkerRunning());
    PumpUiTasks();
  }

  DWORD ui_thread_ = 0;
  SettingsStore settings_;
  testing_support::ScopedTempFolder log_folder_;
  std::wstring log_path_;
  CSweeporaComposer composer_;
};

TEST_F(ComposerTest, FullRunReportsEveryStepInOrderThenFinishes) {
  WorkerRecord worker;
  CTidovanScript script(&settings_, RecordingActions(&worker));
  script.set_log_path(log_path_);
  WindowRecord window;
  ASSERT_EQ(0, composer_.Start(&script, Progress(&window), State(&window), Finish(&window)));
  FinishWorkerAndPump();

  EXPECT_EQ(&composer_, script.composer());
  const std::vector<std::pair<std::wstring, int>> expected = {
      {L"正在检查卸载环境...", 0}, {L"正在检测结束进程...", 10}, {L"正在反注册插件文件...", 20},
      {L"正在删除快捷方式...", 30}, {L"正在删除注册表...", 40},   {L"正在删除文件...", 70},
      {L"正在删除文件...", 80},     {L"正在删除文件...", 90},     {L"卸载完成", 100},
  };
  EXPECT_EQ(expected, window.progress);
  EXPECT_EQ(1, window.finishes);
  EXPECT_EQ(expected.size(), window.progress_at_finish);  // finish came last
  EXPECT_TRUE(window.states.empty());
  EXPECT_TRUE(window.all_on_ui_thread);

  // Eight pauses around the steps, the folder with one separator appended,
  // and no pause between the user-data step and the report.
  const std::wstring folder = L"C:\\Program Files\\Pomerix\\";
  const std::vector<std::wstring> steps = {
      L"pause",     L"processes " + folder, L"pause", L"plugins " + folder, L"pause",
      L"shortcuts", L"pause",            L"registry", L"pause",          L"folder " + folder,
      L"pause",     L"userdata",         L"report", L"pause",            L"pause",
  };
  EXPECT_EQ(steps, worker.events());
  EXPECT_FALSE(script.restart_needed());
}

// The separator is appended even when the setting already ends in one.
TEST_F(ComposerTest, InstallFolderAlwaysGetsOneMoreSeparator) {
  settings_.Set(kSettingInstallPath, L"D:\\Apps\\Pomerix\\");
  WorkerRecord worker;
  CTidovanScript script(&settings_, RecordingActions(&worker));
  script.set_log_path(log_path_);
  EXPECT_TRUE(script.Run());  // no composer: the reports only reach the log
  std::vector<std::wstring> events = worker.events();
  ASSERT_EQ(15u, events.size());
  EXPECT_EQ(L"plugins D:\\Apps\\Pomerix\\\\", events[3]);
  EXPECT_EQ(L"folder D:\\Apps\\Pomerix\\\\", events[9]);
}

TEST_F(ComposerTest, EmptyCallbacksAreSkipped) {
  WorkerRecord worker;
  CTidovanScript script(&settings_, RecordingActions(&worker));
  script.set_log_path(log_path_);
  ASSERT_EQ(0, composer_.Start(&script, nullptr, nullptr, nullptr));
  composer_.WaitForWorkers();
  MSG message = {};
  // The reports were posted all the same...
  EXPECT_TRUE(PeekMessageW(&message, GetDispatchWindow(), WM_UITASK, WM_UITASK, PM_NOREMOVE));
  PumpUiTasks();
  // ...and each ran to nothing.
  EXPECT_FALSE(PeekMessageW(&message, GetDispatchWindow(), WM_UITASK, WM_UITASK, PM_NOREMOVE));
  EXPECT_EQ(15u, worker.events().size());
}

TEST_F(ComposerTest, NullScriptIsRefusedAndEarlierCallbacksStay) {
  WindowRecord first;
  WorkerRecord worker;
  CTidovanScript script(&settings_, RecordingActions(&worker));
  script.set_log_path(log_path_);
  ASSERT_EQ(0, composer_.Start(&script, Progress(&first), State(&first), Finish(&first)));
  FinishWorkerAndPump();
  ASSERT_EQ(1, first.finishes);

  WindowRecord second;
  EXPECT_EQ(-1, composer_.Start(nullptr, Progress(&second), State(&second), Finish(&second)));
  EXPECT_FALSE(composer_.IsWorkerRunning());
  composer_.PostProgress(L"again", 55);
  composer_.PostState(eStateNotStarted);
  composer_.PostFinish();
  PumpUiTasks();
  ASSERT_EQ(10u, first.progress.size());
  EXPECT_EQ(std::make_pair(std::wstring(L"again"), 55), first.progress.back());
  EXPECT_EQ(std::vector<int>{3}, first.states);
  EXPECT_EQ(2, first.finishes);
  EXPECT_TRUE(second.progress.empty());
  EXPECT_TRUE(second.states.empty());
  EXPECT_EQ(0, second.finishes);
}

TEST_F(ComposerTest, ScriptWithoutSettingsReportsStateThreeAndNoFinish) {
  WorkerRecord worker;
  CTidovanScript script(nullptr, RecordingActions(&worker));
  script.set_log_path(log_path_);
  WindowRecord window;
  ASSERT_EQ(0, composer_.Start(&script, Progress(&window), State(&window), Finish(&window)));
  FinishWorkerAndPump();
  EXPECT_EQ(std::vector<int>{3}, window.states);
  EXPECT_TRUE(window.progress.empty());
  EXPECT_EQ(0, window.finishes);
  EXPECT_TRUE(worker.events().empty());  // no step, no pause
  EXPECT_TRUE(window.all_on_ui_thread);
  EXPECT_TRUE(testing_support::ReadFileBytes(log_path_).empty());  // nothing ran
}

// The worker body itself, given no script, reports the same state.
TEST_F(ComposerTest, RunWithoutScriptPostsStateThree) {
  WindowRecord window;
  WorkerRecord worker;
  CTidovanScript script(&settings_, RecordingActions(&worker));
  script.set_log_path(log_path_);
  ASSERT_EQ(0, composer_.Start(&script, Progress(&window), State(&window), Finish(&window)));
  FinishWorkerAndPump();
  window = WindowRecord();
  composer_.Run(nullptr);
  PumpUiTasks();
  EXPECT_EQ(std::vector<int>{3}, window.states);
  EXPECT_TRUE(window.progress.empty());
}

// A report is read from the member when the task runs: callbacks replaced
// after the posting receive it.
TEST_F(ComposerTest, TasksCallTheCallbacksStoredWhenTheyRun) {
  WindowRecord first;
  WindowRecord second;
  WorkerRecord worker;
  CTidovanScript script(nullptr, RecordingActions(&worker));
  ASSERT_EQ(0, composer_.Start(&script, Progress(&first), State(&first), Finish(&first)));
  composer_.WaitForWorkers();  // state 3 is queued, not yet run
  ASSERT_EQ(0, composer_.Start(&script, Progress(&second), State(&second), Finish(&second)));
  FinishWorkerAndPump();
  EXPECT_TRUE(first.states.empty());
  EXPECT_EQ((std::vector<int>{3, 3}), second.states);
}

// The guard's verdict before the steps decides what a refusal keeps: the
// uninstall entry (so the product can be uninstalled again) and the install
// folder; every other step runs as always, the log has one line saying why,
// and the run counts as having left the product. A refusal only at step 5
// (the folder changed after the check) comes too late to keep the entry.
TEST_F(ComposerTest, RefusedInstallFolderKeepsTheUninstallEntryAndTheFolder) {
  const std::wstring folder = L"C:\\Program Files\\Pomerix\\";
  struct Case {
    InstallFolderVerdict checked;
    InstallFolderVerdict removed;
    const wchar_t* registry_event;
    bool folder_step_runs;
    bool product_left;
    const char* log_line;  // the refusal line, or null
  } cases[] = {
      {InstallFolderVerdict::kAccepted, InstallFolderVerdict::kAccepted, L"registry", true, false,
       nullptr},
      {InstallFolderVerdict::kMissing, InstallFolderVerdict::kMissing, L"registry", true, false,
       nullptr},
      {InstallFolderVerdict::kNotProgramFolder, InstallFolderVerdict::kAccepted,
       L"registry, entry kept", false, true,
       "Install folder not removed: \"C:\\Program Files\\Pomerix\\\": it is not the folder the "
       "running uninstaller is installed in; the uninstall entry is kept"},
      {InstallFolderVerdict::kAccepted, InstallFolderVerdict::kThroughLink, L"registry", true, true,
       "Install folder not removed: \"C:\\Program Files\\Pomerix\\\": it is reached through a "
       "junction or symbolic link, or is one\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DescribeGuardVerdict(c.checked));
    DeleteFileW(log_path_.c_str());
    WorkerRecord worker;
    ScriptActions actions = RecordingActions(&worker);
    actions.check_install_folder = [&c](const std::wstring&) { return c.checked; };
    actions.remove_install_folder = [&worker, &c](const std::wstring& path, RemovalOutcome*) {
      worker.Add(L"folder " + path);
      return c.removed;
    };
    CTidovanScript script(&settings_, std::move(actions));
    script.set_log_path(log_path_);
    EXPECT_TRUE(script.Run());

    const std::vector<std::wstring> events = worker.events();
    std::vector<std::wstring> expected = {
        L"pause",     L"processes " + folder, L"pause", L"plugins " + folder, L"pause",
        L"shortcuts", L"pause",     c.registry_event, L"pause",
    };
    if (c.folder_step_runs)
      expected.push_back(L"folder " + folder);
    for (const wchar_t* rest : {L"pause", L"userdata", L"report", L"pause", L"pause"})
      expected.push_back(rest);
    EXPECT_EQ(expected, events);
    EXPECT_EQ(c.product_left, script.product_left());
    EXPECT_EQ(c.product_left ? kExitProductLeft : kExitAllRemoved, script.ExitCode());

    const std::string log = testing_support::ReadFileBytes(log_path_);
    const size_t first = log.find("Install folder not removed");
    if (!c.log_line) {
      EXPECT_EQ(std::string::npos, first) << log;
      continue;
    }
    EXPECT_NE(std::string::npos, log.find(c.log_line)) << log;
    EXPECT_EQ(std::string::npos, log.find("Install folder not removed", first + 1)) << log;
    // Decided before the steps: the line comes before step 1's.
    if (!c.folder_step_runs)
      EXPECT_LT(first, log.find(" 10%\r\n")) << log;
  }
}

// The start-up wait: a worker that is still busy when the window's loop has
// ended is waited for, and everything it reports afterwards is dropped
// because the dispatch window is gone.
TEST_F(ComposerTest, WaitForWorkersOutlastsASlowRun) {
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(nullptr, release);
  WorkerRecord worker;
  ScriptActions actions = RecordingActions(&worker);
  actions.end_processes = [&worker, release](const std::wstring&) {
    WaitForSingleObject(release, INFINITE);
    worker.Add(L"processes");
    return InstallFolderVerdict::kAccepted;
  };
  CTidovanScript script(&settings_, std::move(actions));
  script.set_log_path(log_path_);
  WindowRecord window;
  ASSERT_EQ(0, composer_.Start(&script, Progress(&window), State(&window), Finish(&window)));
  EXPECT_TRUE(composer_.IsWorkerRunning());
  PumpUiTasks();
  DestroyDispatchWindow();
  SetEvent(release);
  composer_.WaitForWorkers();
  EXPECT_FALSE(composer_.IsWorkerRunning());
  EXPECT_EQ(15u, worker.events().size());
  EXPECT_EQ(0, window.finishes);
  CloseHandle(release);
}

}  // namespace
