// Fails on purpose so that the crash-dump tests can look at what is left.
//   crash_dump_probe thread  - one access violation on a second thread
//   crash_dump_probe two     - two threads fail at the same moment
//   crash_dump_probe exit    - fails after the exit-time restore has run
//   crash_dump_probe throw   - a step of the uninstall worker throws a C++
//                              exception that nothing catches
//   crash_dump_probe default - the same on the main thread, after the
//                              runtime's default terminate handler was
//                              put back
// The ids of the failing threads are written to standard output first.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <exception>
#include <stdexcept>

#include "engine/settings_store.h"
#include "engine/sweepora_composer.h"
#include "engine/tidovan_script.h"
#include "wizard/crash_dump.h"

namespace {

HANDLE g_go = nullptr;

void Fail() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

DWORD WINAPI FailingThread(void*) {
  std::printf("%lu\n", GetCurrentThreadId());
  std::fflush(stdout);
  WaitForSingleObject(g_go, INFINITE);
  Fail();
  return 0;
}

// Stands for the filter that was in force before ours: leaves a marker file.
LONG WINAPI MarkerFilter(EXCEPTION_POINTERS*) {
  wchar_t path[MAX_PATH + 16] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  lstrcatW(path, L".previous");
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return EXCEPTION_EXECUTE_HANDLER;
}

void FailAtExit() { Fail(); }

// Runs the uninstall script on the composer's worker thread with a first
// step that throws; the other steps would do nothing.
void ThrowOnTheWorker() {
  static SettingsStore settings;
  ScriptActions actions;
  actions.pause = [] {};
  actions.end_processes = [](const std::wstring&) -> InstallFolderVerdict {
    std::printf("%lu\n", GetCurrentThreadId());
    std::fflush(stdout);
    throw std::runtime_error("a step failed");
  };
  actions.unregister_plugins = [](const std::wstring&) { return true; };
  actions.remove_shortcuts = [](RemovalOutcome*) { return true; };
  actions.check_install_folder = [](const std::wstring&) {
    return InstallFolderVerdict::kAccepted;
  };
  actions.remove_registry_keys = [](UninstallEntry) { return true; };
  actions.remove_install_folder = [](const std::wstring&, RemovalOutcome*) {
    return InstallFolderVerdict::kAccepted;
  };
  actions.remove_user_data = [](RemovalOutcome*) { return true; };
  actions.send_report = [] { return true; };
  static CTidovanScript script(&settings, actions);
  wchar_t log[MAX_PATH + 16] = {};
  GetModuleFileNameW(nullptr, log, MAX_PATH);
  lstrcatW(log, L".log");
  script.set_log_path(log);
  GetSweeporaComposer()->Start(&script, nullptr, nullptr, nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const wchar_t* mode = argv[1];
  if (std::wcscmp(mode, L"exit") == 0) {
    // Install again over a marker filter, after FailAtExit was registered,
    // so that the restore registered by this install runs before it.
    SetUnhandledExceptionFilter(MarkerFilter);
    std::atexit(FailAtExit);
    InstallCrashDumpFilter();
    return 0;
  }
  if (std::wcscmp(mode, L"default") == 0) {
    std::set_terminate(nullptr);
    std::printf("%lu\n", GetCurrentThreadId());
    std::fflush(stdout);
    throw std::runtime_error("nothing catches this");
  }
  if (std::wcscmp(mode, L"throw") == 0) {
    ThrowOnTheWorker();
    Sleep(20000);
    return 3;  // never reached when the worker's exception reached the filter
  }
  int threads = std::wcscmp(mode, L"two") == 0 ? 2 : 1;
  g_go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (int i = 0; i < threads; ++i) CreateThread(nullptr, 0, FailingThread, nullptr, 0, nullptr);
  Sleep(300);
  SetEvent(g_go);
  Sleep(20000);
  return 3;  // never reached when a thread failed
}
