// The uninstall log: line format, the pending-restart list it reads, and a
// script run writing what it left behind and why.
#include "engine/uninstall_log.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "engine/file_removal.h"
#include "engine/settings_store.h"
#include "engine/testing/removal_test_support.h"
#include "engine/testing/test_support.h"
#include "engine/tidovan_script.h"

namespace {

using testing_support::ReadFileBytes;

int CountOf(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

std::string Utf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &result[0], size, nullptr, nullptr);
  result.resize(static_cast<size_t>(size) - 1);
  return result;
}

TEST(UninstallLogFormatTest, LinesCarryTimeAndOneLineOfUtf8Text) {
  SYSTEMTIME time = {};
  time.wYear = 2024;
  time.wMonth = 3;
  time.wDay = 7;
  time.wHour = 9;
  time.wMinute = 5;
  time.wSecond = 2;
  time.wMilliseconds = 41;
  struct {
    std::wstring text;
    std::string line;
  } cases[] = {
      {StepLogText(L"正在删除文件...", 70),
       "2024-03-07 09:05:02.041  \xE6\xAD\xA3\xE5\x9C\xA8\xE5\x88\xA0\xE9\x99\xA4\xE6\x96\x87"
       "\xE4\xBB\xB6... 70%\r\n"},
      {RestartDeletionLogText(L"C:\\P\\a.dll.remove"),
       "2024-03-07 09:05:02.041  Deleted at the next restart: C:\\P\\a.dll.remove\r\n"},
      {L"two\r\nlines", "2024-03-07 09:05:02.041  two  lines\r\n"},
      {L"", "2024-03-07 09:05:02.041  \r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.line, FormatLogLine(time, c.text));
}

TEST(UninstallLogFormatTest, GuardRefusalsNameFolderAndReason) {
  EXPECT_EQ(L"Install folder not removed: \"C:\\\\\": a drive root",
            GuardRefusalLogText(L"C:\\\\", InstallFolderVerdict::kRoot, false));
  EXPECT_EQ(L"Install folder not removed: \"D:\\x\\\": it is not the folder the running "
            L"uninstaller is installed in; the uninstall entry is kept, so the product can be "
            L"uninstalled again",
            GuardRefusalLogText(L"D:\\x\\", InstallFolderVerdict::kNotProgramFolder, true));
  const InstallFolderVerdict verdicts[] = {
      InstallFolderVerdict::kAccepted,      InstallFolderVerdict::kEmpty,
      InstallFolderVerdict::kRelative,      InstallFolderVerdict::kRoot,
      InstallFolderVerdict::kWindowsFolder, InstallFolderVerdict::kUserProfile,
      InstallFolderVerdict::kProtected,     InstallFolderVerdict::kDeviceOrShare,
      InstallFolderVerdict::kThroughLink,   InstallFolderVerdict::kNotProductFolder,
      InstallFolderVerdict::kMissing,       InstallFolderVerdict::kUnreadable,
      InstallFolderVerdict::kNotProgramFolder,
  };
  std::vector<std::wstring> seen;
  for (InstallFolderVerdict verdict : verdicts) {
    std::wstring reason = DescribeGuardVerdict(verdict);
    EXPECT_FALSE(reason.empty());
    for (const std::wstring& other : seen)
      EXPECT_NE(other, reason);  // every refusal tells its own reason
    seen.push_back(reason);
  }
}

TEST(UninstallExitCodeTest, FollowsTheInstallerConvention) {
  // What the run ended with, by name.
  enum RunFlags { kNoRun = 0, kRan = 1, kRestartNeeded = 2, kProductLeft = 4 };
  struct Case {
    int run;
    int code;
  } cases[] = {
      {kRan, 0},
      {kRan | kRestartNeeded, 3010},
      {kRan | kProductLeft, 1603},
      {kRan | kRestartNeeded | kProductLeft, 1603},
      {kNoRun, 1603},
  };
  for (const Case& c : cases) {
    const bool ran = (c.run & kRan) != 0;
    const bool restart_needed = (c.run & kRestartNeeded) != 0;
    const bool product_left = (c.run & kProductLeft) != 0;
    EXPECT_EQ(c.code, UninstallExitCode(ran, restart_needed, product_left))
        << ran << restart_needed << product_left;
  }
}

class UninstallLogFileTest : public testing::Test {
 protected:
  std::wstring LogPath() const { return folder_.path() + L"\\Sweepora-uninstall.log"; }
  testing_support::ScopedTempFolder folder_;
};

TEST_F(UninstallLogFileTest, RunsAppendToOneFileWithOneByteOrderMark) {
  {
    UninstallLog log(LogPath());
    ASSERT_TRUE(log.is_open());
    log.WriteStep(L"卸载完成", 100);
  }
  {
    UninstallLog log(LogPath());
    log.WriteStep(L"正在删除注册表...", 40);
    log.WriteRunEnd(true, false);
  }
  std::string text = ReadFileBytes(LogPath());
  ASSERT_EQ(0u, text.find("\xEF\xBB\xBF"));
  EXPECT_EQ(1, CountOf(text, "\xEF\xBB\xBF"));
  EXPECT_EQ(3, CountOf(text, "\r\n"));
  size_t first = text.find(Utf8(L"卸载完成 100%\r\n"));
  size_t second = text.find(Utf8(L"正在删除注册表... 40%\r\n"));
  ASSERT_NE(std::string::npos, first);
  ASSERT_NE(std::string::npos, second);
  EXPECT_LT(first, second);
  EXPECT_NE(std::string::npos, text.find("next restart"));
}

TEST_F(UninstallLogFileTest, LogThatCannotBeOpenedWritesNothing) {
  UninstallLog log(folder_.path() + L"\\missing folder\\x.log");
  EXPECT_FALSE(log.is_open());
  log.WriteStep(L"x", 1);  // quietly nothing
  UninstallLog unnamed(L"");
  EXPECT_FALSE(unnamed.is_open());
}

// The log's folder is the user's: a link or a second name planted at the
// log's path never lets the elevated run write elsewhere.
TEST_F(UninstallLogFileTest, NeverWritesThroughALinkOrIntoAFileWithOtherNames) {
  testing_support::ScopedTempFolder elsewhere;
  const std::wstring target = elsewhere.path() + L"\\win.ini";
  ASSERT_TRUE(removal_testing::WriteTestFile(target, "[windows]"));
  if (removal_testing::UnixPathOf(target).empty())
    GTEST_SKIP() << "links are made from the Unix side, which needs Wine";
  ASSERT_TRUE(removal_testing::MakeUnixSymlink(removal_testing::UnixPathOf(target), LogPath()));
  {
    UninstallLog log(LogPath());
    EXPECT_FALSE(log.is_open());
    EXPECT_FALSE(log.refusal().empty());
    log.WriteStep(L"x", 1);
  }
  removal_testing::RemoveUnixLink(LogPath());
  ASSERT_TRUE(removal_testing::MakeUnixHardLink(target, LogPath()));
  {
    UninstallLog log(LogPath());
    EXPECT_FALSE(log.is_open());
    log.WriteStep(L"x", 1);
  }
  EXPECT_EQ("[windows]", ReadFileBytes(target));
  // A folder reached through a link is refused too.
  const std::wstring linked_folder = folder_.path() + L"\\linked";
  ASSERT_TRUE(removal_testing::MakeUnixSymlink(removal_testing::UnixPathOf(elsewhere.path()),
                                               linked_folder));
  {
    UninstallLog log(linked_folder + L"\\Sweepora-uninstall.log");
    EXPECT_FALSE(log.is_open());
  }
  EXPECT_FALSE(removal_testing::PathExists(elsewhere.path() + L"\\Sweepora-uninstall.log"));
  removal_testing::RemoveUnixLink(linked_folder);
}

// TEMP and TMP come from the user's own HKCU\Environment: the elevated
// process writes into the temporary folder only inside the user's profile.
TEST(UninstallLogPathTest, TemporaryFolderOnlyInsideTheProfile) {
  const std::wstring windows_temp = L"C:\\Windows\\Temp";
  const struct {
    const wchar_t* temp;
    const wchar_t* profile;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\Users\\Ann\\AppData\\Local\\Temp", L"C:\\Users\\Ann",
       L"C:\\Users\\Ann\\AppData\\Local\\Temp"},
      {L"c:\\users\\ann\\temp", L"C:\\Users\\Ann\\", L"c:\\users\\ann\\temp"},
      {L"C:\\Users\\Ann", L"C:\\Users\\Ann", L"C:\\Users\\Ann"},
      {L"C:\\Windows", L"C:\\Users\\Ann", L"C:\\Windows\\Temp"},
      {L"C:\\Users\\Anna\\Temp", L"C:\\Users\\Ann", L"C:\\Windows\\Temp"},
      {L"C:\\Users", L"C:\\Users\\Ann", L"C:\\Windows\\Temp"},
      {L"D:\\Temp", L"C:\\Users\\Ann", L"C:\\Windows\\Temp"},
      {L"", L"C:\\Users\\Ann", L"C:\\Windows\\Temp"},
      {L"C:\\Users\\Ann\\Temp", L"", L"C:\\Windows\\Temp"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, UninstallLogFolder(c.temp, c.profile, windows_temp)) << c.temp;
}

TEST(UninstallLogPathTest, DefaultIsInTheTemporaryFolder) {
  wchar_t temp[MAX_PATH + 1] = {};
  ASSERT_NE(0u, GetTempPathW(MAX_PATH + 1, temp));
  EXPECT_EQ(std::wstring(temp) + L"Sweepora-uninstall.log", DefaultUninstallLogPath());
  CTidovanScript script(nullptr);
  EXPECT_EQ(DefaultUninstallLogPath(), script.log_path());
}

// A run that leaves a held file behind and whose install folder the guard
// refuses: the log names the file registered for restart and the refusal
// with its reason, the script remembers the restart, and no channel identity
// reaches the log.
TEST_F(UninstallLogFileTest, ScriptRunLogsStepsRestartDeletionsAndRefusals) {
  removal_testing::ScratchFolder scratch;
  const std::wstring held = scratch.Child(L"held.dat");
  ASSERT_TRUE(removal_testing::WriteTestFile(held));
  HANDLE holder = CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, holder);

  // A folder the guard refuses: it holds no launcher and not this program.
  const std::wstring refused = scratch.Child(L"not the product");
  ASSERT_TRUE(removal_testing::MakeFolders(refused));
  ASSERT_TRUE(removal_testing::WriteTestFile(refused + L"\\keep.txt"));

  SettingsStore settings;
  settings.Set(kSettingInstallPath, refused);
  settings.Set(kSettingDeleteUserDat, L"1");
  settings.Set(kSettingQid, L"U2VjcmV0Q2hhbm5lbElk");
  ScriptActions actions = DefaultScriptActions();
  actions.pause = [] {};
  actions.unregister_plugins = [](const std::wstring&) { return true; };
  actions.remove_registry_keys = [](UninstallEntry) { return true; };
  actions.remove_shortcuts = [&held](RemovalOutcome* outcome) {
    RemovalOptions options;
    options.restart_allowed = true;
    DeleteFileOrSchedule(held, options, outcome);
    return true;
  };
  actions.remove_user_data = [](RemovalOutcome*) { return true; };
  actions.send_report = [] { return true; };
  CTidovanScript script(&settings, actions);
  script.set_log_path(LogPath());
  EXPECT_TRUE(script.Run());
  CloseHandle(holder);

  EXPECT_TRUE(script.restart_needed());
  EXPECT_TRUE(removal_testing::PathExists(refused + L"\\keep.txt"));
  std::string text = ReadFileBytes(LogPath());
  // Nine step lines, in order.
  const int percents[] = {0, 10, 20, 30, 40, 70, 80, 90, 100};
  size_t at = 0;
  for (int percent : percents) {
    size_t found = text.find(" " + std::to_string(percent) + "%\r\n", at);
    ASSERT_NE(std::string::npos, found) << percent;
    at = found + 1;
  }
  // The held file (not even movable while held without delete sharing) is
  // registered under its own name, and the log says so.
  std::vector<std::wstring> pending = removal_testing::PendingDeletions();
  ASSERT_NE(-1, removal_testing::PendingIndex(pending, held));
  EXPECT_NE(std::string::npos, text.find(Utf8(RestartDeletionLogText(held)) + "\r\n"));
  EXPECT_NE(std::string::npos, text.find("Install folder not removed: \"" + Utf8(refused) +
                                         "\\\": it holds neither"));
  // The real process step: without a verified install folder it ends
  // nothing, and says why.
  EXPECT_NE(std::string::npos, text.find("No process ended: the install folder \"" +
                                         Utf8(refused) + "\\\" is not verified: it holds neither"));
  EXPECT_EQ(std::string::npos, text.find("U2VjcmV0Q2hhbm5lbElk"));
  EXPECT_NE(std::string::npos, text.find("some files are deleted at the next restart"));
  // The refusal is a failure of the uninstall, not a quiet success.
  EXPECT_TRUE(script.product_left());
  EXPECT_EQ(kExitProductLeft, script.ExitCode());
  EXPECT_NE(std::string::npos, text.find("some of the product was left in place"));

  // A second run registers nothing new: the flag follows the last run.
  EXPECT_TRUE(script.Run());
  EXPECT_FALSE(script.restart_needed());
}

}  // namespace
