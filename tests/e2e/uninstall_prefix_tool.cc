// Sets up the test prefix the way the product's installer leaves it, and
// afterwards reports what an uninstall left of it. Driven by
// uninstall_e2e_test.py; runs under Wine.
//
//   prepare INSTALL SPREADER SWEEPORA DUMMY [companion] [win64] [no-install-path]
//       the install folder INSTALL with "Pomerix.exe" (a copy of DUMMY, started
//       and left running), a data file, and the uninstaller SWEEPORA copied in
//       as "Sweepora.exe" (and as "Ambrisel.exe" with "companion"); the
//       uninstall entry and the per-user key; the shortcuts and program-menu
//       folders; the user settings file with InstallPath (left out with
//       "no-install-path") and SPREADER; user data. The previous uninstall log
//       is removed.
//       "win64": the prefix is 64-bit Windows and this 32-bit tool installs as
//       a 32-bit installer does there: INSTALL must be in the Program Files
//       folder it sees, the x86 one, and the uninstall entry lands in the
//       32-bit registry view; a key of the same name in the 64-bit view, as a
//       64-bit product of the same name would have, is made beside it.
//   wait-gone NAME MILLISECONDS
//       waits until no process NAME runs; exit code 1 when one still does.
//   drive-wizard
//       starts the uninstall in the wizard window with Enter and closes the
//       window while it runs; checks that the process waits for the uninstall
//       and ends with 0.
//   run PROGRAM [ARGS...]
//       runs PROGRAM with ARGS, waits for it and prints "exit-code N" with its
//       whole exit code (the Unix side of Wine only passes the low byte on).
//   start PROGRAM
//       starts PROGRAM and leaves it running; exit code 1 when it did not start.
//   running NAME FOLDER
//       prints "running" when a process NAME runs whose image lies inside
//       FOLDER, else "not running".
//   end-in FOLDER
//       ends the product's programs that run from FOLDER (a test's clean-up).
//   set-install-path PATH
//       writes PATH as InstallPath into the user settings file.
//   set-local-appdata PATH
//       points the user's "Local AppData" shell folder at PATH (in the user's
//       own registry, where any program of the user can).
//   product-kept INSTALL
//       prints one "FAIL: ..." line for each part of the product that a
//       refused uninstall must keep (the launcher in INSTALL, the uninstall
//       entry), then "kept"; exit code 1 when something is gone.
//   check INSTALL USERDATA RUNNING [win64]
//       prints one "FAIL: ..." line per difference from what the uninstall
//       must leave (USERDATA 1: user data removed, 0: kept; RUNNING: the file
//       name of the uninstaller that ran from INSTALL; "win64": the 64-bit
//       view's key stays, and is removed by this check), then "checked"; exit
//       code 1 when something differed.
#include <windows.h>

#include <shlobj.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "engine/process_launch.h"
#include "engine/process_termination.h"
#include "engine/settings_store.h"
#include "engine/testing/removal_test_support.h"
#include "engine/uninstall_log.h"
#include "engine/verified_folder.h"

namespace {

using removal_testing::MakeFolders;
using removal_testing::PathExists;
using removal_testing::PendingDeletions;
using removal_testing::PendingIndex;
using removal_testing::WriteTestFile;

const wchar_t kMachineKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velarind";
const wchar_t kUserKey[] = L"Software\\Microsoft\\Velarind";

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, 0, path)))
    return std::wstring();
  return path;
}

// Every shortcut and program-menu folder the product creates, except on the
// user's own desktop: Wine links that to the host user's home folder (the
// test prefix makes it a real folder, but a prefix made otherwise may not),
// which a test must not write into.
std::vector<std::wstring> ShortcutPaths() {
  const std::wstring quick_launch =
      ShellFolder(CSIDL_APPDATA) + L"\\Microsoft\\Internet Explorer\\Quick Launch";
  return {
      ShellFolder(CSIDL_PROGRAMS) + L"\\Velarind\\Velarind.lnk",
      ShellFolder(CSIDL_PROGRAMS) + L"\\Velarind\\Uninstall Velarind.lnk",
      ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Velarind\\Velarind.lnk",
      ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Velarind.lnk",
      ShellFolder(CSIDL_STARTMENU) + L"\\Velarind.lnk",
      ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Velarind.lnk",
      quick_launch + L"\\Velarind.lnk",
  };
}

std::wstring UserDataFolder() {
  return ShellFolder(CSIDL_LOCAL_APPDATA) + L"\\PomerixUser";
}

// Where prepare notes how many restart deletions were registered before the
// uninstall, so that check looks at this run's registrations only.
std::wstring PendingMarkPath() {
  return DefaultUninstallLogPath() + L".e2e-pending";
}

// This run's registrations: what was added after prepare.
std::vector<std::wstring> PendingSincePrepare() {
  std::vector<std::wstring> pending = PendingDeletions();
  FILE* mark = _wfopen(PendingMarkPath().c_str(), L"r");
  size_t before = 0;
  if (mark) {
    unsigned long count = 0;
    if (fscanf(mark, "%lu", &count) == 1)
      before = count;
    fclose(mark);
  }
  if (before > pending.size())
    before = pending.size();
  return std::vector<std::wstring>(pending.begin() + static_cast<std::ptrdiff_t>(before),
                                   pending.end());
}

// The display name of the 64-bit view's twin of the uninstall entry.
const wchar_t kTwinDisplayName[] = L"Velarind (64-bit)";

// |view|: 0 for the caller's own view, or KEY_WOW64_64KEY.
bool CreateKey(HKEY root, const wchar_t* path, const std::wstring& display_name,
               REGSAM view = 0) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_WRITE | view, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  ::RegSetValueExW(key, L"DisplayName", 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(display_name.c_str()),
                   static_cast<DWORD>((display_name.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
  return true;
}

bool KeyExists(HKEY root, const wchar_t* path, REGSAM view = 0) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(key);
  return true;
}

// The key's DisplayName, empty when there is none.
std::wstring DisplayName(HKEY root, const wchar_t* path, REGSAM view = 0) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS)
    return std::wstring();
  wchar_t value[128] = {};
  DWORD size = sizeof(value) - sizeof(wchar_t);
  DWORD type = 0;
  const LONG result = ::RegQueryValueExW(key, L"DisplayName", nullptr, &type,
                                         reinterpret_cast<BYTE*>(value), &size);
  ::RegCloseKey(key);
  return result == ERROR_SUCCESS && type == REG_SZ ? std::wstring(value) : std::wstring();
}

bool RunsUnderWow64() {
  BOOL wow64 = FALSE;
  return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

int Fail(const char* what) {
  printf("FAIL: %s\n", what);
  return 1;
}

struct PrepareOptions {
  bool companion = false;
  bool win64 = false;
  bool install_path_in_settings = true;
};

int Prepare(const std::wstring& install, const std::wstring& spreader,
            const std::wstring& sweepora, const std::wstring& dummy,
            const PrepareOptions& options) {
  // A 64-bit case in a 32-bit prefix would pass without testing anything.
  if (options.win64 && !RunsUnderWow64())
    return Fail("the prefix is not 64-bit Windows: this 32-bit tool does not run under WOW64");
  if (options.win64 && install != ShellFolder(CSIDL_PROGRAM_FILES) + L"\\Pomerix")
    return Fail("the install folder is not in the Program Files folder a 32-bit installer sees");
  if (options.win64 && install.find(L" (x86)\\") == std::wstring::npos)
    return Fail("a 32-bit installer's Program Files folder is not the x86 one");
  if (!MakeFolders(install + L"\\bin"))
    return Fail("install folder");
  if (!::CopyFileW(dummy.c_str(), (install + L"\\Pomerix.exe").c_str(), FALSE) ||
      !::CopyFileW(sweepora.c_str(), (install + L"\\Sweepora.exe").c_str(), FALSE) ||
      (options.companion &&
       !::CopyFileW(sweepora.c_str(), (install + L"\\Ambrisel.exe").c_str(), FALSE)) ||
      !WriteTestFile(install + L"\\bin\\Framework.dll", "library"))
    return Fail("install files");
  if (LaunchProcess(install + L"\\Pomerix.exe", nullptr, false) != 0)
    return Fail("start Pomerix.exe");
  for (int i = 0; i < 100 && FindProcessIdByName(L"Pomerix.exe") == 0; ++i)
    ::Sleep(50);
  if (FindProcessIdByName(L"Pomerix.exe") == 0)
    return Fail("Pomerix.exe is not running");

  if (!CreateKey(HKEY_LOCAL_MACHINE, kMachineKey, L"Velarind") ||
      !CreateKey(HKEY_CURRENT_USER, kUserKey, L"Velarind"))
    return Fail("registry keys");
  if (options.win64) {
    if (!CreateKey(HKEY_LOCAL_MACHINE, kMachineKey, kTwinDisplayName, KEY_WOW64_64KEY))
      return Fail("the 64-bit view's key");
    // Two keys, not one seen twice: the registry views are really apart.
    if (DisplayName(HKEY_LOCAL_MACHINE, kMachineKey) != L"Velarind")
      return Fail("the 64-bit view's key replaced the 32-bit uninstall entry");
  }
  for (const std::wstring& shortcut : ShortcutPaths()) {
    std::wstring folder = shortcut.substr(0, shortcut.find_last_of(L'\\'));
    if (!MakeFolders(folder) || !WriteTestFile(shortcut, "shortcut"))
      return Fail("shortcut");
  }

  const std::wstring user_data = UserDataFolder();
  const std::wstring settings = user_data + L"\\PomerixUser.ini";
  if (!MakeFolders(user_data + L"\\Backups") ||
      !WriteTestFile(user_data + L"\\Backups\\Manifest.db", "backup") ||
      (options.install_path_in_settings &&
       !::WritePrivateProfileStringW(L"Globals", L"InstallPath", install.c_str(),
                                     settings.c_str())) ||
      !::WritePrivateProfileStringW(L"Globals", L"Spreader", spreader.c_str(), settings.c_str()))
    return Fail("user data and settings");
  ::DeleteFileW(DefaultUninstallLogPath().c_str());
  FILE* mark = _wfopen(PendingMarkPath().c_str(), L"w");
  if (!mark)
    return Fail("pending mark");
  fprintf(mark, "%lu\n", static_cast<unsigned long>(PendingDeletions().size()));
  fclose(mark);
  printf("prepared\n");
  return 0;
}

int WaitGone(const std::wstring& name, DWORD milliseconds) {
  const DWORD start = ::GetTickCount();
  while (FindProcessIdByName(name) != 0) {
    if (::GetTickCount() - start > milliseconds)
      return Fail("process still running");
    ::Sleep(200);
  }
  return 0;
}

std::string ReadLog();

// The wizard closed by the user while the uninstall runs: waits for the
// wizard window, starts the uninstall with Enter, closes the window as soon
// as the first step is under way, and checks that the process lives on until
// the uninstall has finished, then ends with 0.
int DriveWizard() {
  HWND window = nullptr;
  for (int i = 0; i < 300 && !window; ++i) {
    window = ::FindWindowW(L"Trellune", nullptr);
    if (!window)
      ::Sleep(100);
  }
  if (!window)
    return Fail("no wizard window");
  DWORD process_id = 0;
  ::GetWindowThreadProcessId(window, &process_id);
  HANDLE process =
      ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, process_id);
  if (!process)
    return Fail("cannot open the uninstaller");
  int failures = 0;
  ::PostMessageW(window, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  ::PostMessageW(window, WM_KEYUP, VK_RETURN, 0xC01C0001);
  // Step 1 is announced after the first pause.
  bool started = false;
  for (int i = 0; i < 150 && !started; ++i) {
    started = ReadLog().find(" 10%\r\n") != std::string::npos;
    if (!started)
      ::Sleep(100);
  }
  if (!started)
    failures += Fail("Enter did not start the uninstall");
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  for (int i = 0; i < 50 && ::IsWindow(window); ++i)
    ::Sleep(100);
  if (::IsWindow(window))
    failures += Fail("the window did not close");
  if (ReadLog().find(" 100%\r\n") != std::string::npos)
    failures += Fail("the uninstall finished before the window closed");
  if (::WaitForSingleObject(process, 0) != WAIT_TIMEOUT)
    failures += Fail("the process ended with its window, before the uninstall");
  if (::WaitForSingleObject(process, 120000) != WAIT_OBJECT_0) {
    failures += Fail("the process did not end");
  } else {
    DWORD code = 1;
    ::GetExitCodeProcess(process, &code);
    if (code != 0)
      failures += Fail("exit code not 0");
    if (ReadLog().find("Uninstall finished") == std::string::npos)
      failures += Fail("the uninstall did not run to its end");
  }
  ::CloseHandle(process);
  printf("driven\n");
  return failures ? 1 : 0;
}

std::string ReadLog() {
  HANDLE file = ::CreateFileW(DefaultUninstallLogPath().c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return std::string();
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
    text.append(buffer, got);
  ::CloseHandle(file);
  return text;
}

int Check(const std::wstring& install, bool user_data_removed, const std::wstring& running,
          bool win64) {
  int failures = 0;
  if (FindProcessIdByName(L"Pomerix.exe") != 0)
    failures += Fail("Pomerix.exe still runs");
  // Everything in the install folder is gone except the running uninstaller,
  // which went aside and waits for the restart together with the folder.
  for (const wchar_t* name : {L"Pomerix.exe", L"bin\\Framework.dll", L"bin"}) {
    if (PathExists(install + L"\\" + name))
      failures += Fail("install folder content left");
  }
  const std::wstring uninstaller = install + L"\\" + running;
  std::vector<std::wstring> pending = PendingSincePrepare();
  int uninstaller_index = PendingIndex(pending, uninstaller + L".remove");
  if (uninstaller_index < 0)
    uninstaller_index = PendingIndex(pending, uninstaller);
  int folder_index = PendingIndex(pending, install + L"\\");
  if (folder_index < 0)
    folder_index = PendingIndex(pending, install);
  if (uninstaller_index < 0)
    failures += Fail("the running uninstaller is not registered for restart");
  if (folder_index < 0 || folder_index < uninstaller_index)
    failures += Fail("the install folder is not registered after its content");
  if (PathExists(uninstaller))
    failures += Fail("the running uninstaller was not moved aside");

  if (KeyExists(HKEY_LOCAL_MACHINE, kMachineKey))
    failures += Fail("uninstall entry left");
  if (win64) {
    // The 32-bit uninstaller's registry calls reach the 32-bit view only.
    if (DisplayName(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY) != kTwinDisplayName)
      failures += Fail("the 64-bit view's key of the same name was removed");
    ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_64KEY, 0);
  }
  if (KeyExists(HKEY_CURRENT_USER, kUserKey))
    failures += Fail("per-user key left");
  for (const std::wstring& shortcut : ShortcutPaths()) {
    if (PathExists(shortcut))
      failures += Fail("shortcut left");
  }
  if (PathExists(ShellFolder(CSIDL_PROGRAMS) + L"\\Velarind") ||
      PathExists(ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Velarind"))
    failures += Fail("program-menu folder left");

  const bool user_data_there = PathExists(UserDataFolder() + L"\\Backups\\Manifest.db") &&
                               PathExists(UserDataFolder() + L"\\PomerixUser.ini");
  if (user_data_removed && PathExists(UserDataFolder()))
    failures += Fail("user data left");
  if (!user_data_removed && !user_data_there)
    failures += Fail("user data removed");

  // The log tells the run's steps and what waits for the restart.
  const std::string log = ReadLog();
  if (log.find(" 100%\r\n") == std::string::npos || log.find(" 0%\r\n") == std::string::npos)
    failures += Fail("uninstall log without its steps");
  if (log.find("Deleted at the next restart: ") == std::string::npos)
    failures += Fail("uninstall log without the restart deletions");
  printf("checked\n");
  return failures ? 1 : 0;
}

// After an uninstall that refused the install folder: the product is still
// there, and so is the entry that offers to uninstall it again.
int ProductKept(const std::wstring& install) {
  int failures = 0;
  if (!PathExists(install + L"\\Pomerix.exe"))
    failures += Fail("the install folder was removed");
  if (!KeyExists(HKEY_LOCAL_MACHINE, kMachineKey))
    failures += Fail("the uninstall entry was removed");
  printf("kept\n");
  return failures ? 1 : 0;
}

}  // namespace

int RunProgram(const std::vector<std::wstring>& command) {
  std::wstring line = L"\"" + command[0] + L"\"";
  for (size_t i = 1; i < command.size(); ++i)
    line += L" " + command[i];
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return Fail("cannot start the program");
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  printf("exit-code %lu\n", static_cast<unsigned long>(code));
  return 0;
}

int Start(const std::wstring& program) {
  if (LaunchProcess(program, nullptr, false) != 0)
    return Fail("cannot start the program");
  printf("started\n");
  return 0;
}

// The final path of the folder |path|; empty when it cannot be opened.
std::wstring FolderFinalPath(const std::wstring& path) {
  VerifiedFolder folder;
  return OpenVerifiedFolder(path, false, &folder) == FolderCheck::kVerified ? folder.path
                                                                            : std::wstring();
}

int Running(const std::wstring& name, const std::wstring& folder) {
  const std::wstring final_path = FolderFinalPath(folder);
  const bool running = !final_path.empty() && OpenProcessInFolder(name, final_path).is_valid();
  printf(running ? "running\n" : "not running\n");
  return 0;
}

int EndIn(const std::wstring& folder) {
  const std::wstring final_path = FolderFinalPath(folder);
  printf("ended %d\n", final_path.empty() ? 0 : EndProductProcesses(final_path));
  return 0;
}

int SetInstallPath(const std::wstring& path) {
  const std::wstring settings = UserDataFolder() + L"\\PomerixUser.ini";
  if (!::WritePrivateProfileStringW(L"Globals", L"InstallPath", path.c_str(), settings.c_str()))
    return Fail("settings file");
  printf("set\n");
  return 0;
}

int SetLocalAppData(const std::wstring& path) {
  const wchar_t* const kKeys[] = {
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
  };
  for (const wchar_t* key_path : kKeys) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, key_path, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
      return Fail("shell folders key");
    ::RegSetValueExW(key, L"Local AppData", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                     static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(key);
  }
  printf("set\n");
  return 0;
}

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  if (args.size() >= 5 && args[0] == L"prepare") {
    PrepareOptions options;
    for (size_t i = 5; i < args.size(); ++i) {
      options.companion |= args[i] == L"companion";
      options.win64 |= args[i] == L"win64";
      options.install_path_in_settings &= args[i] != L"no-install-path";
    }
    return Prepare(args[1], args[2], args[3], args[4], options);
  }
  if (args.size() == 3 && args[0] == L"wait-gone")
    return WaitGone(args[1], static_cast<DWORD>(_wtoi(args[2].c_str())));
  if (args.size() == 1 && args[0] == L"drive-wizard")
    return DriveWizard();
  if (args.size() >= 2 && args[0] == L"run")
    return RunProgram(std::vector<std::wstring>(args.begin() + 1, args.end()));
  if (args.size() == 2 && args[0] == L"start")
    return Start(args[1]);
  if (args.size() == 3 && args[0] == L"running")
    return Running(args[1], args[2]);
  if (args.size() == 2 && args[0] == L"end-in")
    return EndIn(args[1]);
  if (args.size() == 2 && args[0] == L"set-install-path")
    return SetInstallPath(args[1]);
  if (args.size() == 2 && args[0] == L"set-local-appdata")
    return SetLocalAppData(args[1]);
  if (args.size() == 2 && args[0] == L"product-kept")
    return ProductKept(args[1]);
  if ((args.size() == 4 || args.size() == 5) && args[0] == L"check")
    return Check(args[1], args[2] == L"1", args[3], args.size() == 5 && args[4] == L"win64");
  fprintf(stderr, "usage: prepare|wait-gone|check ...\n");
  return 2;
}
