/*
 * Checks PathService against what Windows reports for the executable and the current directory,
 * and checks overrides, parent-reference resolution and the rebuilding of the lookup object. Each
 * test holds its own AtExitManager, so the cache and overrides it builds are destroyed when the
 * test ends and cannot leak into the next test.
 */
#include "base/path_service.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/at_exit.h"

namespace base {
namespace {

std::wstring ModuleFileName() {
  wchar_t buffer[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return std::wstring(buffer, length);
}

TEST(PathServiceTest, ExecutableFileAndFolder) {
  AtExitManager exit_manager;
  FilePath file, folder;
  ASSERT_TRUE(PathService::Get(EXE_FILE, &file));
  EXPECT_EQ(ModuleFileName(), file.value());
  ASSERT_TRUE(PathService::Get(EXE_FOLDER, &folder));
  EXPECT_EQ(file.value().substr(0, file.value().rfind(L'\\')), folder.value());
  EXPECT_NE(L'\\', folder.value().back());
}

// The GetTempPathW path ends in a backslash and the current directory does not, so the expected
// value is read back from Windows while in that folder rather than taken from temp.
TEST(PathServiceTest, CurrentDirectoryIsNeverCached) {
  AtExitManager exit_manager;
  wchar_t temp[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, temp);
  ASSERT_GT(length, 0u);
  FilePath before, after;
  ASSERT_TRUE(PathService::Get(DIR_CURRENT, &before));
  ASSERT_TRUE(SetCurrentDirectoryW(temp));
  ASSERT_TRUE(PathService::Get(DIR_CURRENT, &after));
  SetCurrentDirectoryW(before.value().c_str());
  EXPECT_NE(before.value(), after.value());
  wchar_t actual[MAX_PATH];
  SetCurrentDirectoryW(temp);
  GetCurrentDirectoryW(MAX_PATH, actual);
  SetCurrentDirectoryW(before.value().c_str());
  EXPECT_EQ(actual, after.value());
}

// 12345 is not a known key, so Get must fail and leave the sentinel path as it was.
TEST(PathServiceTest, UnknownKeyHasNoAnswer) {
  AtExitManager exit_manager;
  FilePath path(L"untouched");
  EXPECT_FALSE(PathService::Get(12345, &path));
  EXPECT_EQ(L"untouched", path.value());
}

TEST(PathServiceTest, OverrideWinsAndParentReferenceIsResolvedOnlyForProviders) {
  AtExitManager exit_manager;
  FilePath path;
  ASSERT_TRUE(PathService::Override(EXE_FILE, FilePath(L"C:\\pinned\\x.exe")));
  ASSERT_TRUE(PathService::Get(EXE_FILE, &path));
  EXPECT_EQ(L"C:\\pinned\\x.exe", path.value());
  // The folder is derived from the pinned file by the general provider.
  ASSERT_TRUE(PathService::Get(EXE_FOLDER, &path));
  EXPECT_EQ(L"C:\\pinned", path.value());
  EXPECT_FALSE(PathService::Override(DIR_CURRENT, FilePath(L"C:\\")));
}

// The general provider derives the folder from a pinned file whose path goes
// through parent folders: its answer is made absolute, while the override
// itself comes back as pinned. An answer that cannot be made absolute within
// the path limit is no answer.
TEST(PathServiceTest, ParentReferenceInAProviderAnswerIsResolved) {
  const struct {
    std::wstring file;
    bool answered;
    std::wstring folder;
  } cases[] = {
      {L"C:\\a\\..\\b\\x.exe", true, L"C:\\b"},
      {L"C:\\a\\b\\..\\..\\c\\.\\d\\x.exe", true, L"C:\\c\\d"},
      {L"C:\\a\\..\\" + std::wstring(MAX_PATH, L'b') + L"\\x.exe", false, L""},
  };
  for (const auto& c : cases) {
    // A fresh manager for each case drops the EXE_FOLDER answer cached by the previous case, which
    // an Override of EXE_FILE does not erase.
    AtExitManager exit_manager;
    ASSERT_TRUE(PathService::Override(EXE_FILE, FilePath(c.file)));
    FilePath path;
    ASSERT_TRUE(PathService::Get(EXE_FILE, &path));
    EXPECT_EQ(c.file, path.value());
    FilePath folder(L"untouched");
    // DirName of the override still holds "..", so the answer goes through _wfullpath. In the last
    // case the full path exceeds MAX_PATH and the lookup fails.
    EXPECT_EQ(c.answered, PathService::Get(EXE_FOLDER, &folder)) << c.folder;
    EXPECT_EQ(c.answered ? c.folder : L"untouched", folder.value());
  }
}

// Destroying the first manager takes the override with it, so the rebuilt object answers EXE_FILE
// from Windows again.
TEST(PathServiceTest, LookupObjectIsRebuiltAfterItsManagerRan) {
  {
    AtExitManager exit_manager;
    FilePath path;
    PathService::Override(EXE_FILE, FilePath(L"C:\\gone\\x.exe"));
    ASSERT_TRUE(PathService::Get(EXE_FILE, &path));
    EXPECT_EQ(L"C:\\gone\\x.exe", path.value());
  }
  AtExitManager exit_manager;
  FilePath path;
  ASSERT_TRUE(PathService::Get(EXE_FILE, &path));
  EXPECT_EQ(ModuleFileName(), path.value());
}

}  // namespace
}  // namespace base
