/*
 * Table-driven checks of FilePath's text operations, each printing its input path on failure. The
 * cases cover roots, drive-relative paths, mixed and doubled separators, and server names.
 */
#include "base/files/file_path.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(FilePathTest, DirName) {
  struct Case {
    const wchar_t* path;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\Program Files\\Pomerix\\Pomerix.exe", L"C:\\Program Files\\Pomerix"},
      {L"C:\\Pomerix.exe", L"C:\\"},
      {L"C:\\a\\b\\", L"C:\\a"},
      {L"C:\\a\\\\b", L"C:\\a"},
      {L"C:/a/b.exe", L"C:/a"},
      {L"C:\\", L"C:\\"},
      {L"C:x", L"C:"},
      {L"\\\\server\\share", L"\\\\server"},
      {L"\\a", L"\\"},
      {L"file.txt", L"."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, FilePath(c.path).DirName().value()) << c.path;
}

TEST(FilePathTest, BaseName) {
  EXPECT_EQ(L"Pomerix.exe", FilePath(L"C:\\Pomerix\\Pomerix.exe").BaseName().value());
  EXPECT_EQ(L"Pomerix", FilePath(L"C:\\Pomerix\\").BaseName().value());
  // The drive prefix is not a component, so "C:x" yields "x".
  EXPECT_EQ(L"x", FilePath(L"C:x").BaseName().value());
}

TEST(FilePathTest, AppendPutsOneSeparator) {
  EXPECT_EQ(L"C:\\Pomerix\\Framework.dll", FilePath(L"C:\\Pomerix").Append(L"Framework.dll").value());
  EXPECT_EQ(L"C:\\Framework.dll", FilePath(L"C:\\").Append(L"Framework.dll").value());
  // An existing trailing "/" is kept and no "\" is added, giving the mixed "C:\a/b".
  EXPECT_EQ(L"C:\\a/b", FilePath(L"C:\\a/").Append(L"b").value());
  EXPECT_EQ(L"C:b", FilePath(L"C:").Append(L"b").value());
  // An empty path takes no separator.
  EXPECT_EQ(L"b", FilePath().Append(L"b").value());
}

// Only a component made purely of dots and white space that contains ".." counts: " .. " and "..."
// do, "..b", "b.." and "." do not.
TEST(FilePathTest, ReferencesParent) {
  struct Case {
    const wchar_t* path;
    bool expected;
  } cases[] = {
      {L"C:\\a\\..\\b", true},   {L"..", true},           {L"C:\\a\\ .. \\b", true},
      {L"C:\\a\\...\\b", true},  {L"C:\\a\\..b\\c", false}, {L"C:\\a\\.\\b", false},
      {L"C:\\a\\b..", false},    {L"C:\\a/../b", true},   {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, FilePath(c.path).ReferencesParent()) << c.path;
}

TEST(FilePathTest, IsAbsolute) {
  EXPECT_TRUE(FilePath(L"C:\\a").IsAbsolute());
  EXPECT_TRUE(FilePath(L"c:/a").IsAbsolute());
  EXPECT_TRUE(FilePath(L"\\\\server\\share").IsAbsolute());
  // A drive with no separator after it depends on that drive's current directory, and a single
  // leading "\" depends on the current drive.
  EXPECT_FALSE(FilePath(L"C:a").IsAbsolute());
  EXPECT_FALSE(FilePath(L"\\a").IsAbsolute());
  EXPECT_FALSE(FilePath(L"a\\b").IsAbsolute());
  EXPECT_FALSE(FilePath(L"").IsAbsolute());
}

}  // namespace
}  // namespace base
