/*
 * Writes a real shortcut into a folder under the temporary directory and reads it back, and checks
 * that writing into a missing folder and reading a missing shortcut both fail; COM is initialised
 * for each test.
 */
#include "tools/demo/setup/shell_link.h"

#include <objbase.h>

#include <gtest/gtest.h>

namespace demo_setup {
namespace {

class ShellLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
    folder_ = std::wstring(temp) + L"demo_shell_link_test";
    // The result is not checked, so a folder left from an earlier run is simply reused.
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
  void TearDown() override {
    DeleteFileW(Link().c_str());
    // Succeeds only on an empty folder, hence the shortcut is deleted first.
    RemoveDirectoryW(folder_.c_str());
    CoUninitialize();
  }
  std::wstring Link() const { return folder_ + L"\\Velarind.lnk"; }

  std::wstring folder_;
};

TEST_F(ShellLinkTest, WrittenLinkLeadsToItsTarget) {
  const std::wstring target = L"C:\\windows\\system32\\notepad.exe";
  ASSERT_EQ(S_OK, CreateShellLink(Link(), target, L"--x", L"demo"));
  std::wstring read;
  ASSERT_EQ(S_OK, ReadShellLinkTarget(Link(), &read));
  // Compared without regard to case, so a path stored with other letter case still passes.
  EXPECT_EQ(0, lstrcmpiW(target.c_str(), read.c_str())) << std::string(read.begin(), read.end());
}

TEST_F(ShellLinkTest, MissingFolderFailsAndReadOfMissingLinkFails) {
  EXPECT_TRUE(FAILED(CreateShellLink(folder_ + L"\\absent\\x.lnk", L"C:\\windows\\notepad.exe", L"", L"")));
  std::wstring read;
  EXPECT_TRUE(FAILED(ReadShellLinkTarget(folder_ + L"\\absent.lnk", &read)));
}

}  // namespace
}  // namespace demo_setup
