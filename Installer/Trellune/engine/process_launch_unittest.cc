/*
 * Tests for command-line building and launching: the launched program is a copy of a recorder
 * helper that writes the command line it received to a file named after its own path plus
 * ".record", which the tests wait for and search. Copies placed in folders with blanks show that
 * quoting and the application name start that exact file.
 */
#include "engine/process_launch.h"

#include <gtest/gtest.h>

#include "engine/testing/test_support.h"

namespace {

using testing_support::HostPathToWindows;
using testing_support::ReadFileBytes;
using testing_support::ScopedTempFolder;
using testing_support::WaitForFile;

// Allows for a slow first start of the copied program.
constexpr DWORD kStartTimeoutMs = 20000;

std::wstring RecorderPath() {
  // Turns the build-time path of the recorder into a Windows path.
  return HostPathToWindows(LAUNCH_RECORDER_EXE_PATH);
}

TEST(LaunchCommandLineTest, ProgramIsQuotedAndArgumentsFollowOneBlank) {
  EXPECT_EQ(L"\"C:\\Program Files\\P\\Ambrisel.exe\" unstall",
            BuildLaunchCommandLine(L"C:\\Program Files\\P\\Ambrisel.exe", L"unstall"));
  EXPECT_EQ(L"\"C:\\a.exe\"", BuildLaunchCommandLine(L"C:\\a.exe", nullptr));
  // An empty, non-null argument text still adds the blank.
  EXPECT_EQ(L"\"C:\\a.exe\" ", BuildLaunchCommandLine(L"C:\\a.exe", L""));
}

// The program sits in a folder with blanks; the started program must be that
// very file and must see its arguments unchanged.
TEST(LaunchProcessTest, StartsProgramInFolderWithBlanks) {
  ScopedTempFolder folder(L"launch test with blanks");
  ASSERT_TRUE(folder.valid());
  const std::wstring program = folder.path() + L"\\recorder copy.exe";
  ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), program.c_str(), FALSE));

  // The embedded quotes in the arguments must reach the program unchanged.
  ASSERT_EQ(0u, LaunchProcess(program, L"unstall \"two words\"", false));
  const std::wstring record = program + L".record";
  ASSERT_TRUE(WaitForFile(record, kStartTimeoutMs));
  // The record file can appear before the write into it has finished.
  Sleep(200);  // let the recorder finish its one write
  const std::string line = ReadFileBytes(record);
  EXPECT_NE(std::string::npos, line.find("recorder copy.exe\" unstall \"two words\"")) << line;
}

// A command line of any length Windows accepts reaches the program whole.
TEST(LaunchProcessTest, LongCommandLineIsNotCut) {
  ScopedTempFolder folder(L"launch long");
  ASSERT_TRUE(folder.valid());
  const std::wstring program = folder.path() + L"\\recorder.exe";
  ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), program.c_str(), FALSE));

  // Far longer than a MAX_PATH buffer, yet well under the command-line limit.
  const std::wstring arguments = L"begin " + std::wstring(3000, L'x') + L" end";
  ASSERT_EQ(0u, LaunchProcess(program, arguments.c_str(), false));
  const std::wstring record = program + L".record";
  ASSERT_TRUE(WaitForFile(record, kStartTimeoutMs));
  Sleep(200);
  const std::string line = ReadFileBytes(record);
  EXPECT_NE(std::string::npos, line.find(" begin " + std::string(3000, 'x') + " end\n"));
}

TEST(LaunchProcessTest, ReportsFailuresWithoutStarting) {
  ScopedTempFolder folder(L"launch fail");
  ASSERT_TRUE(folder.valid());
  // A missing file fails in CreateProcessW and returns its system error.
  EXPECT_NE(0u, LaunchProcess(folder.path() + L"\\missing.exe", L"unstall", true));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), LaunchProcess(L"", nullptr, true));
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER),
            LaunchProcess(L"C:\\a\"b.exe", nullptr, true));

  const std::wstring program = folder.path() + L"\\recorder.exe";
  ASSERT_TRUE(CopyFileW(RecorderPath().c_str(), program.c_str(), FALSE));
  // 40000 characters exceed the 32768 limit, so the call is refused before CreateProcessW.
  const std::wstring too_long(40000, L'y');
  EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER),
            LaunchProcess(program, too_long.c_str(), false));
  Sleep(500);
  // No record file after the wait shows the recorder was never started.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((program + L".record").c_str()));
}

TEST(GetModuleFolderTest, IsTheExecutablesFolderWithoutSeparator) {
  wchar_t path[MAX_PATH * 4] = {};
  ASSERT_NE(0u, GetModuleFileNameW(nullptr, path, MAX_PATH * 4));
  const std::wstring full = path;
  const std::wstring folder = GetModuleFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_NE(L'\\', folder.back());
  // The folder must equal the module path cut at its last backslash.
  EXPECT_EQ(full.substr(0, full.find_last_of(L'\\')), folder);
}

}  // namespace
