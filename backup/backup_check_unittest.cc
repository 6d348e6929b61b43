/*
 * Tests the backup path rules and the completeness check: buffer limits on joined paths, which
 * device identifiers pass as plain folder names, joining the size halves, and CheckBackupFiles run
 * on a temporary folder. The fixture's WriteAll rewrites all four files each time, so every case
 * starts from a complete backup and breaks exactly one thing.
 */
#include "backup/backup_check.h"

#include <string>

#include "backup/testing/test_support.h"
#include "gtest/gtest.h"

namespace coffrel {
namespace {

using coffrel_test::MakeFolder;
using coffrel_test::TempFolder;
using coffrel_test::WriteTextFile;

TEST(BackupCheckTest, JoinRefusesWhatDoesNotFitTheBuffer) {
  const struct {
    size_t head;
    size_t tail;
    bool fits;
  } cases[] = {
      {1, 1, true},
      {4000, 94, true},    // 4095 characters: the zero still fits
      {4000, 95, false},   // 4096 characters: no room for the zero
      {4095, 0, false},
      {0, 4094, true},
  };
  for (const auto& c : cases) {
    const std::string head(c.head, 'a');
    const std::string tail(c.tail, 'b');
    // The preset text shows that a refused join leaves the output unchanged.
    std::string joined = "untouched";
    EXPECT_EQ(c.fits, JoinBackupPath(head, tail, &joined)) << c.head << "+" << c.tail;
    EXPECT_EQ(c.fits ? head + "/" + tail : "untouched", joined);
  }
}

TEST(BackupCheckTest, FilePathsMustFitForTheLongestName) {
  // "/Manifest.plist" is 15 characters, the longest of the four.
  EXPECT_TRUE(BackupFilePathsFit(std::string(4095 - 15, 'p')));
  // 4081 characters plus the 15 and the zero make 4097, one past the buffer, while 4080 gave
  // exactly 4096.
  EXPECT_FALSE(BackupFilePathsFit(std::string(4096 - 15, 'p')));
}

TEST(BackupCheckTest, OnlyPlainNamesNameTheDeviceFolder) {
  const struct {
    const char* identifier;
    bool plain;
  } cases[] = {
      {"00008110-001A35E20C3A8000", true},
      {"a1b2c3d4e5f60718293a4b5c6d7e8f9012345678", true},
      {"name with spaces.and.dots", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../escape", false},
      {"sub\\folder", false},
      {"C:evil", false},
      {"line\nbreak", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.plain, IsPlainFolderName(c.identifier)) << c.identifier;
}

TEST(BackupCheckTest, FileSizeKeepsTheHighHalf) {
  EXPECT_EQ(0u, CombineFileSize(0, 0));
  EXPECT_EQ(5u, CombineFileSize(0, 5));
  // Exactly 4 GiB is not empty.
  EXPECT_EQ(0x100000000ULL, CombineFileSize(1, 0));
  EXPECT_EQ(0x2FFFFFFFFULL, CombineFileSize(2, 0xFFFFFFFF));
}

// A backup folder with each of the four files present and non-empty, except
// as a case says.
class CheckBackupFilesTest : public ::testing::Test {
 protected:
  void WriteAll() {
    for (const char* name : kBackupFileNames)
      ASSERT_TRUE(WriteTextFile(folder_.path() + "/" + name, "content"));
  }
  TempFolder folder_;
};

TEST_F(CheckBackupFilesTest, AllFourNonEmptyPass) {
  WriteAll();
  EXPECT_TRUE(CheckBackupFiles(folder_.path()));
}

TEST_F(CheckBackupFilesTest, EachMissingOrEmptyFileFails) {
  for (const char* broken : kBackupFileNames) {
    for (bool empty : {false, true}) {
      // WriteAll runs before every variant, restoring the file that the previous round deleted or
      // emptied.
      WriteAll();
      const std::string path = folder_.path() + "/" + broken;
      if (empty)
        ASSERT_TRUE(WriteTextFile(path, ""));
      else
        ASSERT_TRUE(DeleteFileA(path.c_str()));
      EXPECT_FALSE(CheckBackupFiles(folder_.path())) << broken << (empty ? " empty" : " missing");
    }
  }
}

TEST_F(CheckBackupFilesTest, FolderInPlaceOfAFileFails) {
  WriteAll();
  const std::string path = folder_.path() + "/Status.plist";
  ASSERT_TRUE(DeleteFileA(path.c_str()));
  ASSERT_TRUE(MakeFolder(path));
  EXPECT_FALSE(CheckBackupFiles(folder_.path()));
}

TEST_F(CheckBackupFilesTest, MissingFolderAndOverlongPathFail) {
  EXPECT_FALSE(CheckBackupFiles(folder_.path() + "/absent"));
  // 4090 characters plus "/Manifest.db" and the zero come to 4103, so this fails at the join
  // before any file is looked up.
  EXPECT_FALSE(CheckBackupFiles(std::string(4090, 'x')));
}

}  // namespace
}  // namespace coffrel
