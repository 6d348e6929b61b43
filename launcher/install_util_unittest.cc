/*
 * Checks the case-insensitive prefix test against a fixed Program Files text, then checks
 * InstalledForCurrentUser against the folder Windows itself reports. The second test calls
 * SHGetFolderPathW directly, so the test binary links shell32 even though the launcher binds it
 * late.
 */
#include "launcher/install_util.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

namespace install_util {
namespace {

TEST(InstallUtilTest, IsUnderProgramFilesIgnoresCase) {
  const wchar_t kProgramFiles[] = L"C:\\Program Files";
  struct Case {
    const wchar_t* exe_folder;
    bool expected;
  } cases[] = {
      {L"C:\\Program Files\\Pomerix", true},
      {L"c:\\PROGRAM FILES\\Pomerix", true},
      {L"C:\\Program Files", true},
      {L"C:\\Users\\me\\AppData\\Local\\Pomerix", false},
      {L"D:\\Program Files\\Pomerix", false},
      {L"C:\\Program", false},
  };
  // Each failure prints its folder. "C:\Program" fails because it is shorter than the prefix, and
  // the D: case fails on its first letter, so only the leading text decides.
  for (const Case& c : cases) EXPECT_EQ(c.expected, IsUnderProgramFiles(c.exe_folder, kProgramFiles)) << c.exe_folder;
}

TEST(InstallUtilTest, InstalledForCurrentUserAsksWindows) {
  wchar_t program_files[MAX_PATH];
  // The expected folder comes from the same shell call the code under test makes, so the test
  // holds on any machine's Program Files location.
  ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, program_files));
  std::wstring machine_wide = std::wstring(program_files) + L"\\Pomerix";
  EXPECT_FALSE(InstalledForCurrentUser(machine_wide));
  // Upper-casing the whole path, drive letter included, must still count as machine-wide.
  for (wchar_t& c : machine_wide) c = static_cast<wchar_t>(towupper(c));
  EXPECT_FALSE(InstalledForCurrentUser(machine_wide));
  // A folder outside Program Files is per-user.
  EXPECT_TRUE(InstalledForCurrentUser(L"C:\\users\\me\\Pomerix"));
}

}  // namespace
}  // namespace install_util
