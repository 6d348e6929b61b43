// Runs the real Pomerix.exe in a fresh folder, with a stand-in main library
// placed beside it or in version folders, and checks from outside what it did:
// what the library recorded, what debug.log holds and the exit code.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::wstring TestsFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring file(path, length);
  return file.substr(0, file.rfind(L'\\'));
}

std::string Narrow(const std::wstring& text) {
  // WideCharToMultiByte fails on a length of zero, so empty text returns early.
  if (text.empty()) return std::string();
  // This first call only measures the UTF-8 byte count. The second call fills a string of exactly
  // that size.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr,
                      nullptr);
  return out;
}

Lines ReadLines(const std::wstring& path) {
  Lines lines;
  // FILE_SHARE_WRITE lets the open succeed while another handle still has the file open for
  // writing. A file that does not exist yields no lines.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lines;
  std::string text;
  char buffer[8192];
  DWORD read = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read) text.append(buffer, read);
  CloseHandle(file);
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // A last line without "\n" gets a marker, so a write cut short fails the comparison visibly
  // instead of matching.
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line feed>");
  return lines;
}

void WriteText(const std::wstring& path, const std::string& text) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  DWORD written;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// Deletes depth first: files are removed and subfolders emptied before RemoveDirectoryW, which
// only removes an empty folder. Errors are ignored, so a missing folder is fine.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + L"\\" + name;
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

// A null |value| deletes the value, which is how a case says "absent". Otherwise the size counts
// the terminator in bytes: L"1.2" gives (3 + 1) * 2 = 8.
void SetRootValue(HKEY root, const wchar_t* name, const wchar_t* value) {
  if (!value) {
    RegDeleteValueW(root, name);
    return;
  }
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(root, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                          static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t))));
}

// Clears the version values in the root keys of both hives. These are the keys the recovery loader
// reads, since its key path is empty.
void ClearVersionValues() {
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    RegDeleteValueW(root, L"pv");
    RegDeleteValueW(root, L"opv");
  }
}

enum class Library { kFull, kNoEntry, kNoRelaunch };

const wchar_t* LibraryFile(Library library) {
  switch (library) {
    case Library::kNoEntry: return L"test_main_library_no_entry.dll";
    case Library::kNoRelaunch: return L"test_main_library_no_relaunch.dll";
    default: return L"test_main_library.dll";
  }
}

// The exact message the launcher logs when it cannot call the relaunch export. The cases expect it
// after every launch that loaded no library.
constexpr char kRelaunchMissing[] =
    "Could not find exported function RelaunchChromeBrowserWithNewCommandLineIfNeeded";

// A folder of its own per run, holding the installation folder ("install")
// and the library's record; removed afterwards.
class PomerixLaunchTest : public testing::Test {
 protected:
  // Each test starts from a fresh installation under the temporary folder. A case that needs
  // Program Files remakes it.
  void SetUp() override { MakeInstallation(false); }

  // The environment variables are inherited by every launcher started later, so they are reset
  // along with the registry values and the folder.
  void TearDown() override {
    ClearVersionValues();
    SetEnvironmentVariableW(L"RECOVER_VERSION", nullptr);
    SetEnvironmentVariableW(L"POMERIX_TEST_RECORD", nullptr);
    RemoveTree(root_);
  }

  // (Re)makes the installation, under the Program Files folder when asked.
  void MakeInstallation(bool under_program_files) {
    // Remaking drops the earlier tree, so libraries must be placed after this call.
    if (!root_.empty()) RemoveTree(root_);
    wchar_t base[MAX_PATH];
    if (under_program_files) {
      ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, base));
    } else {
      DWORD length = GetTempPathW(MAX_PATH, base);
      ASSERT_GT(length, 0u);
      // GetTempPathW returns the path with a trailing separator and its length without the
      // terminator. For example, "C:\Temp\" has length 8, and clearing base[7] leaves "C:\Temp".
      base[length - 1] = L'\0';  // no trailing separator
    }
    // The process id keeps parallel test processes in separate folders.
    root_ = std::wstring(base) + L"\\pomerix-launch-" + std::to_wstring(GetCurrentProcessId());
    // Clears any leftovers from an earlier run that had the same process id.
    RemoveTree(root_);
    install_ = root_ + L"\\install";
    ASSERT_TRUE(CreateDirectoryW(root_.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(install_.c_str(), nullptr));
    const std::wstring tests = TestsFolder();
    // The launcher is copied so that it runs from a folder holding nothing but what the case
    // places. FALSE allows overwriting.
    ASSERT_TRUE(CopyFileW((tests + L"\\" + POMERIX_EXE_FROM_TESTS).c_str(), Exe().c_str(), FALSE))
        << "Pomerix.exe is not built";
    record_ = root_ + L"\\record.txt";
    // Launchers inherit this variable. The record compared in each case is this file.
    SetEnvironmentVariableW(L"POMERIX_TEST_RECORD", record_.c_str());
    ClearVersionValues();
  }

  std::wstring Exe() const { return install_ + L"\\Pomerix.exe"; }
  std::wstring Log() const { return install_ + L"\\debug.log"; }

  // Copies a stand-in as Framework.dll into |folder| under the installation
  // ("" for beside the executable).
  void PlaceLibrary(Library library, const std::wstring& folder) {
    std::wstring target = install_;
    if (!folder.empty()) {
      target += L"\\" + folder;
      CreateDirectoryW(target.c_str(), nullptr);
    }
    ASSERT_TRUE(CopyFileW((TestsFolder() + L"\\" + LibraryFile(library)).c_str(),
                          (target + L"\\Framework.dll").c_str(), FALSE));
  }

  // The executable path is quoted so a folder with spaces, such as Program Files, stays one
  // argument. CreateProcessW may write to the command line buffer, so a writable string is passed.
  PROCESS_INFORMATION Start(const std::wstring& arguments) {
    std::wstring command_line = L"\"" + Exe() + L"\"";
    if (!arguments.empty()) command_line += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Started from elsewhere: the launcher must not rely on its start folder.
    EXPECT_TRUE(CreateProcessW(Exe().c_str(), &command_line[0], nullptr, nullptr, FALSE, 0, nullptr,
                               root_.c_str(), &startup, &process));
    return process;
  }

  DWORD Finish(const PROCESS_INFORMATION& process) {
    DWORD exit_code = 12345;
    // Waits at most 60 seconds. A launcher still running by then fails the wait check, and its
    // exit code is read anyway.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return exit_code;
  }

  DWORD Run(const std::wstring& arguments) { return Finish(Start(arguments)); }

  // The messages of debug.log, each line checked for the launcher's format.
  Lines LogMessages() {
    static const std::regex kLine(R"(\[\d{4}/\d{6}:ERROR:main_loader\.cc\(\d+\)\] (.*))");
    Lines messages;
    for (const std::string& line : ReadLines(Log())) {
      std::smatch match;
      EXPECT_TRUE(std::regex_match(line, match, kLine)) << line;
      messages.push_back(match.size() > 1 ? match[1].str() : line);
    }
    return messages;
  }

  std::wstring root_;
  std::wstring install_;
  std::wstring record_;
};

// One launch, built by naming what differs from a bare one: no library placed,
// no arguments, no version in the environment or the registry, no staged
// update, outside the program files folder; nothing loaded and nothing logged.
struct LaunchCase {
  // Keeps the name as a pointer, so it must outlive the case. String literals do.
  explicit LaunchCase(const char* case_name) : name(case_name) {}
  // Places the stand-in |library| in |folder| of the installation ("": beside
  // the launcher).
  LaunchCase& Place(const wchar_t* folder, Library library = Library::kFull) {
    // Libraries are placed in the order listed. Two placements into one folder overwrite each
    // other.
    libraries.emplace_back(library, folder);
    return *this;
  }
  LaunchCase& Arguments(const wchar_t* text) {
    arguments = text;
    return *this;
  }
  LaunchCase& Environment(const wchar_t* version) {
    environment_version = version;
    return *this;
  }
  LaunchCase& UserPv(const wchar_t* version) {
    user_pv = version;
    return *this;
  }
  LaunchCase& UserOpv(const wchar_t* version) {
    user_opv = version;
    return *this;
  }
  LaunchCase& MachinePv(const wchar_t* version) {
    machine_pv = version;
    return *this;
  }
  LaunchCase& StagedUpdate() {
    staged_update = true;
    return *this;
  }
  LaunchCase& UnderProgramFiles() {
    under_program_files = true;
    return *this;
  }
  // The launcher loads |library| from |folder| ("": beside it).
  LaunchCase& Loads(const wchar_t* folder, Library library = Library::kFull) {
    loaded_from = folder;
    loaded_library = library;
    return *this;
  }
  LaunchCase& Logs(Lines messages) {
    log = std::move(messages);
    return *this;
  }

  const char* name;
  std::vector<std::pair<Library, std::wstring>> libraries;  // (stand-in, folder)
  std::wstring arguments;
  const wchar_t* environment_version = nullptr;  // null: unset
  const wchar_t* user_pv = nullptr;
  const wchar_t* user_opv = nullptr;
  const wchar_t* machine_pv = nullptr;
  bool staged_update = false;                    // "<install>Pomerix.exe" exists
  bool under_program_files = false;
  const wchar_t* loaded_from = nullptr;          // null: nothing loaded; "": beside
  Library loaded_library = Library::kFull;
  Lines log;                                     // "{install}" stands for the folder
};

// The case in the test's listing: its name, not its bytes.
void PrintTo(const LaunchCase& c, std::ostream* out) { *out << c.name; }

std::string Substitute(std::string text, const std::string& install) {
  size_t at = text.find("{install}");
  // Replaces only the first placeholder. 9 is the length of "{install}"; for example, "Failed ...
  // from {install}\5.6" gets the folder spliced in at that spot.
  if (at != std::string::npos) text.replace(at, 9, install);
  return text;
}

class PomerixLaunchCaseTest : public PomerixLaunchTest,
                              public testing::WithParamInterface<LaunchCase> {};

// Builds the case's installation, environment and registry, runs the launcher once, then compares
// both the library's record and the log's messages with what the case names.
TEST_P(PomerixLaunchCaseTest, LoadsAndEntersAsExpected) {
  const LaunchCase& c = GetParam();
  // Must come before placing libraries, since remaking the installation removes the tree.
  if (c.under_program_files) MakeInstallation(true);
  for (const auto& [library, folder] : c.libraries) PlaceLibrary(library, folder);
  // A null version unsets the variable, so no value from an earlier case can leak into this one.
  SetEnvironmentVariableW(L"RECOVER_VERSION", c.environment_version);
  SetRootValue(HKEY_CURRENT_USER, L"pv", c.user_pv);
  SetRootValue(HKEY_CURRENT_USER, L"opv", c.user_opv);
  SetRootValue(HKEY_LOCAL_MACHINE, L"pv", c.machine_pv);
  // The launcher appends the staged-update name to the folder text without a separator, so the
  // file it looks for is "<root>\installPomerix.exe", not a file inside the installation.
  if (c.staged_update) WriteText(install_ + L"Pomerix.exe", "staged");

  // Every case exits with 0, even when nothing was loaded.
  EXPECT_EQ(0u, Run(c.arguments));

  Lines expected_record;
  if (c.loaded_from) {
    std::wstring folder = install_;
    // A non-empty folder name means a version folder. An empty one means beside the executable.
    if (*c.loaded_from) folder += std::wstring(L"\\") + c.loaded_from;
    // The version published is the folder's name; empty beside the executable.
    std::string version = Narrow(c.loaded_from);
    // For Loads(L"1.2") the record reads module=<install>\1.2\Framework.dll, cwd=<install>\1.2 and
    // recover_version=set:1.2. Beside the executable, the version part is empty but the variable
    // is still set.
    if (c.loaded_library != Library::kNoEntry) {
      expected_record = {"call=entry",
                         "instance=launcher",
                         "module=" + Narrow(folder) + "\\Framework.dll",
                         "cwd=" + Narrow(folder),
                         "recover_version=set:" + version,
                         "com=initialised"};
    }
    // A library without an entry export still gets the relaunch call, so only kNoRelaunch drops
    // that line.
    if (c.loaded_library != Library::kNoRelaunch) expected_record.push_back("call=relaunch");
  }
  EXPECT_EQ(expected_record, ReadLines(record_));

  Lines expected_log;
  // Log expectations are written with "{install}" so they do not depend on the per-process folder.
  for (const std::string& message : c.log) expected_log.push_back(Substitute(message, Narrow(install_)));
  EXPECT_EQ(expected_log, LogMessages());
}

// The launcher reads the variable into a buffer of 128 characters. A 127-character value fits and
// comes back with length 127. A 128-character value needs 129 with the terminator, so its length
// is at least 128 and it counts as unset.
const std::wstring k127(127, L'x');
const std::wstring k128(128, L'x');

// The cases follow the loader's search order: a library beside the executable, then the switch,
// the environment and the registry (with "opv" while an update is staged), then the two library
// variants. Those that load nothing log a reason and the relaunch failure.
const LaunchCase kCases[] = {
    LaunchCase("BesideWinsAndPublishesEmptyVersion").Place(L"").Place(L"1.2")
        .Arguments(L"--recover-version=1.2").Environment(L"3.4").UserPv(L"1.2").Loads(L""),
    LaunchCase("SwitchNamesVersionFolder").Place(L"1.2").Arguments(L"--recover-version=1.2")
        .Loads(L"1.2"),
    LaunchCase("SwitchWithSlashAndCapitals").Place(L"1.2").Arguments(L"/RECOVER-VERSION=1.2")
        .Loads(L"1.2"),
    LaunchCase("SwitchLastValueWins").Place(L"1.2").Place(L"9.9")
        .Arguments(L"-Recover-Version=9.9 --recover-version=1.2").Loads(L"1.2"),
    LaunchCase("SwitchWinsOverEnvironmentAndRegistry").Place(L"1.2").Place(L"3.4")
        .Arguments(L"--recover-version=1.2").Environment(L"3.4").UserPv(L"3.4").Loads(L"1.2"),
    LaunchCase("InvalidSwitchEndsTheSearch").Place(L"1.2").Arguments(L"--recover-version=abc")
        .Environment(L"1.2").UserPv(L"1.2")
        .Logs({"Invalid command line version: abc", kRelaunchMissing}),
    LaunchCase("EmptySwitchIsInvalid").Place(L"1.2").Arguments(L"--recover-version")
        .Environment(L"1.2").Logs({"Invalid command line version: ", kRelaunchMissing}),
    LaunchCase("SwitchWithParentFolderIsInvalid").Arguments(L"--recover-version=..\\..")
        .Logs({"Invalid command line version: ..\\..", kRelaunchMissing}),
    LaunchCase("SwitchAfterTerminatorIsNoSwitch").Place(L"1.2")
        .Arguments(L"-- --recover-version=9.9").Environment(L"1.2").Loads(L"1.2"),
    LaunchCase("EnvironmentNamesVersionFolder").Place(L"2.0.7.1651").Environment(L"2.0.7.1651")
        .Loads(L"2.0.7.1651"),
    LaunchCase("InvalidEnvironmentFallsToRegistry").Place(L"1.2").Environment(L"1..2")
        .UserPv(L"1.2").Loads(L"1.2").Logs({"Invalid environment version: 1..2"}),
    LaunchCase("Environment127CharactersIsRead").Environment(k127.c_str())
        .Logs({"Invalid environment version: " + std::string(127, 'x'),
               "Could not get QuorvelMain DLL version.", kRelaunchMissing}),
    LaunchCase("Environment128CharactersIsNotSet").Environment(k128.c_str())
        .Logs({"Could not get QuorvelMain DLL version.", kRelaunchMissing}),
    LaunchCase("VersionFolderWithoutLibrary").Place(L"1.2").Environment(L"5.6")
        .Logs({"Failed to load RecoverMain DLL from {install}\\5.6\\Framework.dll",
               kRelaunchMissing}),
    LaunchCase("NoVersionAnywhere")
        .Logs({"Could not get QuorvelMain DLL version.", kRelaunchMissing}),
    LaunchCase("PerUserInstallReadsCurrentUser").Place(L"3.0").Place(L"4.0").UserPv(L"3.0")
        .MachinePv(L"4.0").Loads(L"3.0"),
    LaunchCase("ProgramFilesInstallReadsLocalMachine").Place(L"3.0").Place(L"4.0").UserPv(L"3.0")
        .MachinePv(L"4.0").UnderProgramFiles().Loads(L"4.0"),
    LaunchCase("RegistryVersionLeavingInstallationIsRefused").UserPv(L"..\\evil")
        .Logs({"Invalid registry version: ..\\evil", kRelaunchMissing}),
    LaunchCase("RegistryAbsolutePathIsRefused").UserPv(L"C:\\windows")
        .Logs({"Invalid registry version: C:\\windows", kRelaunchMissing}),
    LaunchCase("StagedUpdatePrefersOldVersion").Place(L"1.0").Place(L"2.0").UserPv(L"1.0")
        .UserOpv(L"2.0").StagedUpdate().Loads(L"2.0"),
    LaunchCase("WithoutStagedUpdateCurrentVersion").Place(L"1.0").Place(L"2.0").UserPv(L"1.0")
        .UserOpv(L"2.0").Loads(L"1.0"),
    LaunchCase("StagedUpdateWithoutOldVersionReadsCurrent").Place(L"1.0").UserPv(L"1.0")
        .StagedUpdate().Loads(L"1.0"),
    LaunchCase("LibraryWithoutEntryStillRelaunches").Place(L"", Library::kNoEntry)
        .Loads(L"", Library::kNoEntry),
    LaunchCase("LibraryWithoutRelaunchExport").Place(L"", Library::kNoRelaunch)
        .Loads(L"", Library::kNoRelaunch).Logs({kRelaunchMissing}),
};

// Each case's own name becomes its test name. gtest accepts only letters, digits and underscores
// there, and each name must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, PomerixLaunchCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

// Two failing runs each append two lines, an invalid-version line and the relaunch failure, after
// the existing line: 1 + 2 * 2 = 5. So lines[1] and lines[3] hold the versions, and the earlier
// line survives.
TEST_F(PomerixLaunchTest, LogIsAppendedAcrossRuns) {
  WriteText(Log(), "earlier line\n");
  EXPECT_EQ(0u, Run(L"--recover-version=abc"));
  EXPECT_EQ(0u, Run(L"--recover-version=def"));
  Lines lines = ReadLines(Log());
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ("earlier line", lines[0]);
  EXPECT_NE(std::string::npos, lines[1].find("] Invalid command line version: abc"));
  EXPECT_NE(std::string::npos, lines[3].find("] Invalid command line version: def"));
}

// Several launchers share one log: each takes the named mutex around its
// write. While the test holds that mutex the launchers must wait; once it is
// released every line arrives whole.
TEST_F(PomerixLaunchTest, ConcurrentLaunchersTakeTurnsOnTheLog) {
  WriteText(Log(), "earlier line\n");
  // The log path with every backslash turned into a slash, in the global namespace: a mutex name
  // may hold no backslash after its prefix.
  std::wstring lock_name = Log();
  for (wchar_t& c : lock_name) {
    if (c == L'\\') c = L'/';
  }
  lock_name = L"Global\\" + lock_name;
  // TRUE makes the test the owner from the start, so every launcher blocks at its first log write.
  HANDLE lock = CreateMutexW(nullptr, TRUE, lock_name.c_str());
  ASSERT_NE(nullptr, lock);

  constexpr int kLaunchers = 6;
  // Values of 8000 characters make each log line long enough that a write not kept whole would
  // show letters from two launchers mixed.
  constexpr size_t kValueChars = 8000;
  std::vector<PROCESS_INFORMATION> processes;
  // Each launcher gets its own letter, from 'a' to 'f', repeated kValueChars times.
  for (int i = 0; i < kLaunchers; ++i)
    processes.push_back(Start(L"--recover-version=" + std::wstring(kValueChars, static_cast<wchar_t>(L'a' + i))));
  // Long enough for every launcher to reach its first log line.
  Sleep(3000);
  for (const PROCESS_INFORMATION& process : processes)
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(process.hProcess, 0)) << "did not wait";
  // While the mutex is held, nothing may have reached the log.
  EXPECT_EQ(Lines({"earlier line"}), ReadLines(Log()));
  ReleaseMutex(lock);
  CloseHandle(lock);
  for (const PROCESS_INFORMATION& process : processes) EXPECT_EQ(0u, Finish(process));

  Lines lines = ReadLines(Log());
  // Each launcher writes its invalid-version line and then the relaunch failure: 1 + 2 * 6 = 13
  // lines.
  ASSERT_EQ(1u + 2 * kLaunchers, lines.size());
  EXPECT_EQ("earlier line", lines[0]);
  std::string seen;
  int relaunch_lines = 0;
  const std::string kInvalid = "] Invalid command line version: ";
  for (size_t i = 1; i < lines.size(); ++i) {
    // Only a whole relaunch line is short. A line that also carried part of an 8000-character
    // value would exceed 200 characters.
    if (lines[i].find(std::string("] ") + kRelaunchMissing) != std::string::npos &&
        lines[i].size() < 200) {
      ++relaunch_lines;
      continue;
    }
    size_t at = lines[i].find(kInvalid);
    ASSERT_NE(std::string::npos, at) << lines[i].substr(0, 200);
    std::string value = lines[i].substr(at + kInvalid.size());
    ASSERT_EQ(kValueChars, value.size());
    // Every character must match the first, so the value came from one launcher in one piece.
    EXPECT_EQ(std::string::npos, value.find_first_not_of(value[0]));
    seen.push_back(value[0]);
  }
  EXPECT_EQ(kLaunchers, relaunch_lines);
  std::sort(seen.begin(), seen.end());
  // Sorted, the first letters must be exactly "abcdef": each launcher appears once and none is
  // lost or doubled.
  EXPECT_EQ("abcdef", seen);
}

// The suite runs the launch cases once more in a 64-bit Windows prefix (CTest
// label win64, POMERIX_WINEARCH=win64). There this 32-bit test and the launcher
// must run under WOW64 and see the x86 Program Files folder as theirs, or that
// run would test nothing the 32-bit prefix does not.
TEST(PomerixLaunchPrefixTest, RunsUnderWow64InThe64BitPrefix) {
  wchar_t arch[16] = {};
  // An unset variable leaves the zeroed buffer empty, and the test is skipped.
  GetEnvironmentVariableW(L"POMERIX_WINEARCH", arch, 16);
  if (std::wstring(arch) != L"win64") GTEST_SKIP() << "a 32-bit prefix";
  BOOL wow64 = FALSE;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  EXPECT_TRUE(wow64);
  wchar_t program_files[MAX_PATH];
  ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, program_files));
  // Under WOW64, the Program Files folder a 32-bit process is given ends in " (x86)".
  EXPECT_NE(nullptr, wcsstr(program_files, L" (x86)")) << Narrow(program_files);
}

// shell32 is bound at its first call, which an ordinary start never makes;
// named in the import table it would be loaded, with what it needs, at every
// start.
TEST(PomerixBinaryTest, ImportTableNamesNoShellLibrary) {
  const std::wstring exe = TestsFolder() + L"\\" + POMERIX_EXE_FROM_TESTS;
  // Loading as an image resource maps the file's sections at their relative addresses without
  // running it, so the import table can be read by offset from the base.
  HMODULE image = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, image);
  // An image loaded as a resource is flagged in the low bits of its handle.
  const auto* base = reinterpret_cast<const char*>(reinterpret_cast<ULONG_PTR>(image) & ~ULONG_PTR{3});
  // The 32-bit header layout, which matches the 32-bit launcher.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
      base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const DWORD imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  std::string names = "|";
  // The descriptor array ends with an entry whose Name is zero. An image with no import directory
  // has address 0, and the loop does not run.
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports);
       imports != 0 && entry->Name != 0; ++entry) {
    for (const char* c = base + entry->Name; *c != '\0'; ++c)
      names.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*c))));
    names.push_back('|');
  }
  FreeLibrary(image);
  EXPECT_NE(std::string::npos, names.find("|kernel32.dll|")) << names;
  EXPECT_EQ(std::string::npos, names.find("|shell32.dll|")) << names;
}

}  // namespace
