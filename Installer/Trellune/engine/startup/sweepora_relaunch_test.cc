// The built uninstaller, started for real: whether it hands over to the
// companion program beside it, and that it starts exactly that file.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/deferred_imports.h"
#include "engine/testing/test_support.h"

namespace {

using testing_support::DeleteTree;
using testing_support::HostPathToWindows;
using testing_support::ReadFileBytes;
using testing_support::ScopedTempFolder;

constexpr DWORD kExitTimeoutMs = 60000;
constexpr DWORD kStartTimeoutMs = 30000;
// How long a start that must not happen is given to show itself.
constexpr DWORD kQuietMs = 3000;

std::wstring SweeporaPath() { return HostPathToWindows(SWEEPORA_EXE_PATH); }
std::wstring RecorderPath() { return HostPathToWindows(LAUNCH_RECORDER_EXE_PATH); }

// Starts |program| with |arguments|; the process handle, or null (a failure
// is then recorded).
HANDLE Start(const std::wstring& program, const std::wstring& arguments) {
  std::wstring command = L"\"" + program + L"\"";
  if (!arguments.empty())
    command += L" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    ADD_FAILURE() << "CreateProcess failed: " << GetLastError();
    return nullptr;
  }
  CloseHandle(info.hThread);
  return info.hProcess;
}

// Ends |process| (a wizard waiting for a user) and closes its handle.
void EndAndClose(HANDLE process) {
  TerminateProcess(process, 1);
  WaitForSingleObject(process, kExitTimeoutMs);
  CloseHandle(process);
}

// Starts |program| with |arguments| and waits up to kExitTimeoutMs for it to
// end. Returns its exit code; -1 when it did not start or was still running
// (it is then ended).
long RunAndWait(const std::wstring& program, const std::wstring& arguments) {
  HANDLE process = Start(program, arguments);
  if (!process)
    return -1;
  if (WaitForSingleObject(process, kExitTimeoutMs) != WAIT_OBJECT_0) {
    EndAndClose(process);
    return -1;
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return static_cast<long>(code);
}

struct WindowSearch {
  DWORD process_id;
  bool found;
};

BOOL CALLBACK FindWizardWindow(HWND window, LPARAM search_address) {
  auto* search = reinterpret_cast<WindowSearch*>(search_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t title[32] = {};
  GetWindowTextW(window, title, 32);
  // "卸载向导", the wizard's title.
  if (owner == search->process_id && IsWindowVisible(window) &&
      std::wstring(title) == L"\u5378\u8f7d\u5411\u5bfc") {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

// The full path of the program of process |process_id|; empty when it
// cannot be asked.
std::wstring ProcessImagePath(DWORD process_id) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (!process)
    return std::wstring();
  wchar_t path[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  const BOOL known = QueryFullProcessImageNameW(process, 0, path, &size);
  CloseHandle(process);
  return known ? std::wstring(path, size) : std::wstring();
}

struct ProgramWizardSearch {
  const std::wstring* program;
  DWORD process_id;
};

BOOL CALLBACK FindProgramWizardWindow(HWND window, LPARAM search_address) {
  auto* search = reinterpret_cast<ProgramWizardSearch*>(search_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  WindowSearch wizard = {owner, false};
  FindWizardWindow(window, reinterpret_cast<LPARAM>(&wizard));
  if (wizard.found && _wcsicmp(ProcessImagePath(owner).c_str(), search->program->c_str()) == 0) {
    search->process_id = owner;
    return FALSE;
  }
  return TRUE;
}

// Answers whether a process of |program| shows the wizard's window within
// |timeout_ms|; such a process is ended, as a wizard waiting for a user
// would be. The companion shows the wizard only when it was started with the
// switch (without it, it would hand over once more).
bool ProgramShowsWizard(const std::wstring& program, DWORD timeout_ms) {
  ProgramWizardSearch search = {&program, 0};
  for (DWORD waited = 0; search.process_id == 0 && waited < timeout_ms; waited += 100) {
    Sleep(100);
    EnumWindows(FindProgramWizardWindow, reinterpret_cast<LPARAM>(&search));
  }
  if (search.process_id == 0)
    return false;
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, search.process_id);
  if (process)
    EndAndClose(process);
  return true;
}

// Starts |program| with |arguments| and answers whether it showed the
// wizard's window within the start time-out; it is ended either way, as a
// wizard waiting for a user would be.
bool ShowsWizard(const std::wstring& program, const std::wstring& arguments) {
  HANDLE process = Start(program, arguments);
  if (!process)
    return false;
  WindowSearch search = {GetProcessId(process), false};
  for (DWORD waited = 0; !search.found && waited < kStartTimeoutMs; waited += 100) {
    // A program that ended (crashed, or handed over) shows nothing more.
    if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0)
      break;
    EnumWindows(FindWizardWindow, reinterpret_cast<LPARAM>(&search));
  }
  EndAndClose(process);
  return search.found;
}

// A folder with the uninstaller and, as "Ambrisel.exe", its byte copy as the
// installer leaves it, or with |planted| a recording stand-in, as a user
// could put beside a copy in a download folder.
struct InstallFolder {
  explicit InstallFolder(ScopedTempFolder scoped, bool planted = false)
      : folder(std::move(scoped)) {
    if (!folder.valid())
      return;
    uninstaller = folder.path() + L"\\Sweepora.exe";
    companion = folder.path() + L"\\Ambrisel.exe";
    record = companion + L".record";
    ready = CopyFileW(SweeporaPath().c_str(), uninstaller.c_str(), FALSE) &&
            CopyFileW((planted ? RecorderPath() : SweeporaPath()).c_str(), companion.c_str(), FALSE);
  }
  ScopedTempFolder folder;
  std::wstring uninstaller;
  std::wstring companion;
  std::wstring record;
  bool ready = false;
};

TEST(SweeporaRelaunchTest, WithoutSwitchStartsCompanionWithSwitchAndEnds) {
  InstallFolder install{ScopedTempFolder(L"sweepora relaunch")};
  ASSERT_TRUE(install.ready);
  EXPECT_EQ(0, RunAndWait(install.uninstaller, L""));
  EXPECT_TRUE(ProgramShowsWizard(install.companion, kStartTimeoutMs));
}

// A companion that is not a copy of the uninstaller (planted beside a copy
// run from a download folder) is never started: the wizard runs here.
TEST(SweeporaRelaunchTest, PlantedCompanionIsNotStarted) {
  InstallFolder install{ScopedTempFolder(L"sweepora planted"), true};
  ASSERT_TRUE(install.ready);
  EXPECT_TRUE(ShowsWizard(install.uninstaller, L""));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(install.record.c_str()))
      << ReadFileBytes(install.record);
}

// The switch in any case and with a value keeps the wizard in this process;
// a three-piece argument is no switch at all.
TEST(SweeporaRelaunchTest, SwitchDecidesBetweenWizardAndCompanion) {
  struct Case {
    const wchar_t* arguments;
    bool companion_started;
  } cases[] = {
      {L"unstall", false},
      {L"UNSTALL", false},
      {L"unstall=1", false},
      {L"unstall==x", true},
      {L"other", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    InstallFolder install{ScopedTempFolder(L"sweepora switch")};
    ASSERT_TRUE(install.ready);
    if (c.companion_started) {
      // Handing over ends this process at once.
      EXPECT_EQ(0, RunAndWait(install.uninstaller, c.arguments));
      EXPECT_TRUE(ProgramShowsWizard(install.companion, kStartTimeoutMs));
    } else {
      // The wizard runs here and shows its window; the companion must never
      // start.
      EXPECT_TRUE(ShowsWizard(install.uninstaller, c.arguments));
      EXPECT_FALSE(ProgramShowsWizard(install.companion, kQuietMs));
    }
    Sleep(300);  // let an ended companion let go of its folder
  }
}

// The companion itself, started without the switch, is its own byte copy:
// it starts itself once more with the switch, and that one shows the wizard.
TEST(SweeporaRelaunchTest, CompanionWithoutSwitchStartsItselfWithSwitch) {
  InstallFolder install{ScopedTempFolder(L"sweepora companion alone")};
  ASSERT_TRUE(install.ready);
  ASSERT_TRUE(DeleteFileW(install.uninstaller.c_str()));
  EXPECT_EQ(0, RunAndWait(install.companion, L""));
  EXPECT_TRUE(ProgramShowsWizard(install.companion, kStartTimeoutMs));
}

// Without the companion beside it there is nobody to hand over to: without
// the switch too, the wizard runs in this process.
TEST(SweeporaRelaunchTest, WithoutCompanionTheWizardRunsHere) {
  InstallFolder install{ScopedTempFolder(L"sweepora alone")};
  ASSERT_TRUE(install.ready);
  ASSERT_TRUE(DeleteFileW(install.companion.c_str()));
  EXPECT_TRUE(ShowsWizard(install.uninstaller, L""));
}

// Installed under a path with blanks while "C:\Program.exe" exists: only the
// companion may start, never the program the unquoted path would name.
TEST(SweeporaRelaunchTest, PathWithBlanksStartsOnlyTheCompanion) {
  const std::wstring decoy = L"C:\\Program.exe";
  const std::wstring decoy_record = decoy + L".record";
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(decoy.c_str()))
      << "a C:\\Program.exe from elsewhere is in the way";
  ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), decoy.c_str(), TRUE));
  DeleteFileW(decoy_record.c_str());

  wchar_t program_files[MAX_PATH] = {};
  ASSERT_NE(0u, ExpandEnvironmentStringsW(L"%ProgramFiles%", program_files, MAX_PATH));
  const std::wstring folder = std::wstring(program_files) + L"\\Trellune relaunch " +
                              std::to_wstring(GetCurrentProcessId());
  {
    InstallFolder install{ScopedTempFolder::At(folder)};
    ASSERT_TRUE(install.ready);
    ASSERT_NE(std::wstring::npos, install.uninstaller.find(L' '));
    EXPECT_EQ(0, RunAndWait(install.uninstaller, L""));
    EXPECT_TRUE(ProgramShowsWizard(install.companion, kStartTimeoutMs));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(decoy_record.c_str()))
        << ReadFileBytes(decoy_record);
    Sleep(300);
  }
  DeleteFileW(decoy_record.c_str());
  DeleteFileW(decoy.c_str());
}

// The shipped program is a GUI program whose manifest asks for administrator
// rights and common controls 6.
TEST(SweeporaBinaryTest, GuiProgramWithElevationManifest) {
  HMODULE image = LoadLibraryExW(SweeporaPath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, image);
  HRSRC resource = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_NE(nullptr, resource);
  HGLOBAL loaded = LoadResource(image, resource);
  ASSERT_NE(nullptr, loaded);
  const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                             SizeofResource(image, resource));
  FreeLibrary(image);
  EXPECT_NE(std::string::npos, manifest.find("level=\"requireAdministrator\""));
  EXPECT_NE(std::string::npos, manifest.find("name=\"Microsoft.Windows.Common-Controls\""));
  EXPECT_NE(std::string::npos, manifest.find("version=\"6.0.0.0\""));

  const std::string file = ReadFileBytes(SweeporaPath());
  ASSERT_GT(file.size(), sizeof(IMAGE_DOS_HEADER));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(file.data());
  ASSERT_LT(static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32), file.size());
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(file.data() + dos->e_lfanew);
  EXPECT_EQ(IMAGE_FILE_MACHINE_I386, nt->FileHeader.Machine);
  EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, nt->OptionalHeader.Subsystem);
}

// The libraries bound at their first call are not in the program's import
// table (a function missing from the deferred list would bring its library
// back), while the ones it needs to start are.
TEST(SweeporaBinaryTest, ImportTableNamesNoDeferredLibrary) {
  HMODULE image = LoadLibraryExW(SweeporaPath().c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, image);
  // A module loaded as a resource image is flagged in its low bits.
  const auto* base = reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(image) & ~ULONG_PTR{3});
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  std::set<std::wstring> imported;
  if (directory.VirtualAddress != 0) {
    for (const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
             base + directory.VirtualAddress);
         entry->Name != 0; ++entry) {
      std::string name = reinterpret_cast<const char*>(base + entry->Name);
      std::wstring lower(name.begin(), name.end());
      CharLowerBuffW(&lower[0], static_cast<DWORD>(lower.size()));
      imported.insert(lower);
    }
  }
  FreeLibrary(image);
  EXPECT_EQ(1u, imported.count(L"kernel32.dll"));
  EXPECT_EQ(1u, imported.count(L"user32.dll"));
  for (const wchar_t* library : kDeferredLibraries)
    EXPECT_EQ(0u, imported.count(library)) << library;
  // The wizard binds the accessibility library when a screen reader first
  // asks, not at start.
  for (const wchar_t* library : {L"oleacc.dll", L"oleaut32.dll"})
    EXPECT_EQ(0u, imported.count(library)) << library;
}

}  // namespace
