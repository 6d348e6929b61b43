/*
 * Table tests of the path spellings. Each row gives a path and what ToWin32LongPath,
 * ToLiteralPath, StripDevicePrefix and IsLocalDrivePath make of it. Further tests cover drive
 * roots, trailing separators and folder comparison.
 */
#include "engine/util/path_text.h"

#include <gtest/gtest.h>

namespace {

// One row per spelling: what each function makes of it.
TEST(PathTextTest, Spellings) {
  // At 300 characters, every path built from this is past the 248-character threshold of
  // ToWin32LongPath.
  const std::wstring long_name(300, L'a');
  struct Case {
    std::wstring path;
    std::wstring win32_long;  // ToWin32LongPath
    std::wstring literal;     // ToLiteralPath
    std::wstring stripped;    // StripDevicePrefix
    bool local_drive;         // IsLocalDrivePath
  } cases[] = {
      {L"C:\\short\\path", L"C:\\short\\path", L"\\\\?\\C:\\short\\path", L"C:\\short\\path",
       true},
      {L"C:\\" + long_name, L"\\\\?\\C:\\" + long_name, L"\\\\?\\C:\\" + long_name,
       L"C:\\" + long_name, true},
      {L"c:/x/" + long_name, L"\\\\?\\c:\\x\\" + long_name, L"\\\\?\\c:\\x\\" + long_name,
       L"c:\\x\\" + long_name, true},
      // Trailing dots and blanks are kept by the literal form alone.
      {L"C:\\Data\\name. ", L"C:\\Data\\name. ", L"\\\\?\\C:\\Data\\name. ",
       L"C:\\Data\\name. ", true},
      {L"\\\\server\\share\\" + long_name, L"\\\\?\\UNC\\server\\share\\" + long_name,
       L"\\\\?\\UNC\\server\\share\\" + long_name, L"\\\\server\\share\\" + long_name, false},
      {L"\\\\server\\share\\a", L"\\\\server\\share\\a", L"\\\\?\\UNC\\server\\share\\a",
       L"\\\\server\\share\\a", false},
      {L"\\\\?\\C:\\" + long_name, L"\\\\?\\C:\\" + long_name, L"\\\\?\\C:\\" + long_name,
       L"C:\\" + long_name, true},
      {L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share",
       L"\\\\server\\share", false},
      {L"\\\\.\\C:\\x", L"\\\\.\\C:\\x", L"\\\\.\\C:\\x", L"\\\\.\\C:\\x", false},
      {L"relative\\" + long_name, L"relative\\" + long_name, L"relative\\" + long_name,
       L"relative\\" + long_name, false},
      {L"C:relative", L"C:relative", L"C:relative", L"C:relative", false},
      {L"", L"", L"", L"", false},
  };
  for (const Case& c : cases) {
    // Only the first 24 characters go into failure messages, since the long rows run past 300.
    const std::wstring shown = c.path.substr(0, 24);
    EXPECT_EQ(c.win32_long, ToWin32LongPath(c.path)) << shown;
    EXPECT_EQ(c.literal, ToLiteralPath(c.path)) << shown;
    EXPECT_EQ(c.stripped, StripDevicePrefix(c.path)) << shown;
    EXPECT_EQ(c.local_drive, IsLocalDrivePath(c.path)) << shown;
    // Removing the prefix undoes the literal form of a full path.
    if (c.literal != c.path) {
      EXPECT_EQ(StripDevicePrefix(c.path), WithoutLongPathPrefix(c.literal)) << shown;
    }
  }
}

TEST(PathTextTest, RootsAndTrailingSeparators) {
  EXPECT_EQ(3u, DriveRootLength(L"C:\\"));
  EXPECT_EQ(3u, DriveRootLength(L"d:\\x"));
  // DriveRootLength accepts only a backslash after the colon and no prefix, unlike
  // IsLocalDrivePath.
  EXPECT_EQ(0u, DriveRootLength(L"C:/x"));
  EXPECT_EQ(0u, DriveRootLength(L"C:"));
  EXPECT_EQ(0u, DriveRootLength(L"\\\\?\\C:\\x"));
  struct Case {
    const wchar_t* path;
    const wchar_t* trimmed;
  } cases[] = {
      {L"C:\\a\\\\", L"C:\\a"}, {L"C:\\a/", L"C:\\a"}, {L"C:\\", L"C:\\"}, {L"C:\\a", L"C:\\a"},
  };
  for (const Case& c : cases) {
    std::wstring path = c.path;
    TrimTrailingSeparators(&path);
    EXPECT_EQ(c.trimmed, path) << c.path;
  }
}

TEST(PathTextTest, ComparisonOfFolders) {
  EXPECT_EQ(L"C:\\A\\B", PathComparisonKey(L"\\\\?\\c:/a\\b\\\\"));
  EXPECT_EQ(L"C:", PathComparisonKey(L"C:\\"));
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    bool inside;
  } cases[] = {
      {L"C:\\A\\B\\x.exe", L"C:\\a\\b", true},
      {L"C:\\A\\B", L"C:\\a\\b\\", true},
      {L"C:\\A\\B2\\x.exe", L"C:\\a\\b", false},
      {L"C:\\A", L"C:\\a\\b", false},
      {L"\\\\?\\C:\\a\\b\\c", L"C:\\a", true},
      {L"C:\\a", L"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.inside, IsSameOrInsideFolder(c.path, c.folder)) << c.path << " in " << c.folder;
  EXPECT_TRUE(SameFinalPath(L"C:\\Data\\X", L"c:\\data\\x"));
  // SameFinalPath does no trimming: a trailing separator or a trailing dot makes the lengths
  // differ.
  EXPECT_FALSE(SameFinalPath(L"C:\\Data\\X", L"C:\\Data\\X\\"));
  EXPECT_FALSE(SameFinalPath(L"C:\\Data\\X.", L"C:\\Data\\X"));
}

}  // namespace
