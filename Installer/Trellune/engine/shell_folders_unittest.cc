/*
 * Checks the shell folder look-ups and CreateDirectoryTree against the real file system. The known
 * folders must be existing, non-empty paths with no trailing backslash. Folder creation runs in a
 * ScopedTempFolder and covers mixed separators, repeated calls, a trailing separator, a file in
 * the way and an empty path.
 */
#include "engine/shell_folders.h"

#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include "engine/testing/test_support.h"

namespace {

using testing_support::ScopedTempFolder;
using testing_support::WriteFileBytes;

TEST(ShellFoldersTest, KnownFoldersExistWithoutTrailingSeparator) {
  for (const std::wstring& folder : {GetProgramFilesFolder(), GetLocalAppDataFolder()}) {
    // Puts the folder in each failure message, so it shows which of the two look-ups failed.
    SCOPED_TRACE(folder);
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(L'\\', folder.back());
    EXPECT_TRUE(PathIsDirectoryW(folder.c_str()));
  }
}

TEST(CreateDirectoryTreeTest, CreatesEveryMissingLevel) {
  ScopedTempFolder root;
  ASSERT_TRUE(root.valid());
  // Both separators, as joined paths may carry either.
  const std::wstring deep = root.path() + L"\\a b\\c/d\\e";
  EXPECT_TRUE(CreateDirectoryTree(deep));
  EXPECT_TRUE(PathIsDirectoryW(deep.c_str()));
  EXPECT_TRUE(CreateDirectoryTree(deep));                     // already there
  // A trailing separator still gives the folder "x".
  EXPECT_TRUE(CreateDirectoryTree(root.path() + L"\\x\\"));   // trailing separator
  EXPECT_TRUE(PathIsDirectoryW((root.path() + L"\\x").c_str()));
}

TEST(CreateDirectoryTreeTest, FailsWhereAFileStands) {
  ScopedTempFolder root;
  ASSERT_TRUE(root.valid());
  const std::wstring file = root.path() + L"\\plain";
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  EXPECT_FALSE(CreateDirectoryTree(file));
  // A file standing as a parent blocks every level below it.
  EXPECT_FALSE(CreateDirectoryTree(file + L"\\below"));
  EXPECT_FALSE(CreateDirectoryTree(L""));
}

}  // namespace
