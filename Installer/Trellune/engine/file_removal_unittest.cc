#include "engine/file_removal.h"

#include <windows.h>

#include <memory>

#include <gtest/gtest.h>

#include "engine/settings_store.h"
#include "engine/testing/removal_test_support.h"

namespace {

using removal_testing::ChildProcess;
using removal_testing::FileSize;
using removal_testing::HelperProgram;
using removal_testing::MakeFolders;
using removal_testing::PathExists;
using removal_testing::PendingDeletions;
using removal_testing::PendingIndex;
using removal_testing::ScratchFolder;
using removal_testing::WriteTestFile;

TEST(FileRemovalTextTest, LongPathForm) {
  const std::wstring long_name(300, L'a');
  struct Case {
    std::wstring path;
    std::wstring expected;
  } cases[] = {
      {L"C:\\short\\path", L"C:\\short\\path"},
      {L"C:\\" + long_name, L"\\\\?\\C:\\" + long_name},
      {L"c:/x/" + long_name, L"\\\\?\\c:\\x\\" + long_name},
      {L"\\\\server\\share\\" + long_name, L"\\\\?\\UNC\\server\\share\\" + long_name},
      {L"\\\\?\\C:\\" + long_name, L"\\\\?\\C:\\" + long_name},
      {L"relative\\" + long_name, L"relative\\" + long_name},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, ToWin32LongPath(c.path)) << c.path.substr(0, 20);
}

TEST(FileRemovalTextTest, RemovalCandidates) {
  EXPECT_EQ(L"C:\\a\\b.exe.remove", RemovalCandidate(L"C:\\a\\b.exe", 0));
  EXPECT_EQ(L"C:\\a\\b.exe.remove1", RemovalCandidate(L"C:\\a\\b.exe", 1));
  EXPECT_EQ(L"C:\\a\\b.exe.remove11", RemovalCandidate(L"C:\\a\\b.exe", 11));
}

TEST(FileRemovalTextTest, SettingFlagReadsLikeCInteger) {
  struct Case {
    const wchar_t* text;
    bool set;
  } cases[] = {
      {L"1", true},  {L"0", false},  {L"", false},   {L"  2", true},  {L"-1", true},
      {L"+3", true}, {L"7up", true}, {L"yes", false}, {L"0x1", false}, {L" 0 1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.set, IsSettingFlagSet(c.text)) << c.text;
}

// A tree with nested, hidden-looking, one-character, read-only and empty
// entries disappears whole, with nothing left to the restart.
TEST(RemoveFolderTreeTest, RemovesWholeTreeIncludingReadOnlyEntries) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"install");
  ASSERT_TRUE(MakeFolders(root + L"\\sub\\deeper"));
  ASSERT_TRUE(MakeFolders(root + L"\\empty"));
  ASSERT_TRUE(MakeFolders(root + L"\\locked-down"));
  ASSERT_TRUE(WriteTestFile(root + L"\\Pomerix.exe"));
  ASSERT_TRUE(WriteTestFile(root + L"\\.hidden"));
  ASSERT_TRUE(WriteTestFile(root + L"\\a"));
  ASSERT_TRUE(WriteTestFile(root + L"\\sub\\deeper\\data.bin"));
  ASSERT_TRUE(WriteTestFile(root + L"\\locked-down\\readonly.txt"));
  ASSERT_TRUE(::SetFileAttributesW((root + L"\\locked-down\\readonly.txt").c_str(),
                                   FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(::SetFileAttributesW((root + L"\\locked-down").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
  ASSERT_TRUE(WriteTestFile(root + L"\\sub\\readonly.dll"));
  ASSERT_TRUE(::SetFileAttributesW((root + L"\\sub\\readonly.dll").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));

  RemoveFolderTree(root + L"\\");

  EXPECT_FALSE(PathExists(root));
  EXPECT_FALSE(PathExists(root + L"\\sub\\readonly.dll.remove"));
  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_EQ(-1, PendingIndex(pending, root + L"\\"));
  EXPECT_EQ(-1, PendingIndex(pending, root + L"\\locked-down\\readonly.txt.remove"));
}

// The running uninstaller inside the install folder: its file cannot be
// deleted, so it is moved to "<name>.remove" and registered, and the folder
// is registered after it.
TEST(RemoveFolderTreeTest, RunningExecutableIsMovedAsideAndRegisteredBeforeItsFolder) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"install");
  const std::wstring exe = root + L"\\bin\\Sweepora.exe";
  ASSERT_TRUE(MakeFolders(root + L"\\bin"));
  ASSERT_TRUE(::CopyFileW(HelperProgram(L"removal_dummy_product.exe").c_str(), exe.c_str(), FALSE));
  ASSERT_TRUE(WriteTestFile(root + L"\\bin\\other.dll"));
  ChildProcess running(exe);
  ASSERT_TRUE(running.valid());

  RemoveFolderTree(root + L"\\");

  EXPECT_FALSE(PathExists(exe));
  EXPECT_TRUE(PathExists(exe + L".remove"));
  EXPECT_FALSE(PathExists(root + L"\\bin\\other.dll"));
  std::vector<std::wstring> pending = PendingDeletions();
  int file_index = PendingIndex(pending, exe + L".remove");
  int bin_index = PendingIndex(pending, root + L"\\bin\\");
  int root_index = PendingIndex(pending, root + L"\\");
  EXPECT_GE(file_index, 0);
  EXPECT_GT(bin_index, file_index);
  EXPECT_GT(root_index, bin_index);
  EXPECT_EQ(-1, PendingIndex(pending, exe));
}

// A file open without delete sharing can be neither deleted nor renamed; it
// is registered under its own name (a registration of the unused ".remove"
// name would leave it for good), and its folder after it.
TEST(RemoveFolderTreeTest, FileOpenWithoutDeleteSharingIsRegisteredUnderItsOwnName) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"install");
  const std::wstring held = root + L"\\held.log";
  ASSERT_TRUE(MakeFolders(root));
  ASSERT_TRUE(WriteTestFile(held));
  HANDLE handle = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);

  EXPECT_FALSE(DeleteFileOrSchedule(held));
  RemoveFolderTree(root + L"\\");
  ::CloseHandle(handle);

  EXPECT_TRUE(PathExists(held));
  EXPECT_FALSE(PathExists(held + L".remove"));
  std::vector<std::wstring> pending = PendingDeletions();
  int held_index = PendingIndex(pending, held);
  EXPECT_GE(held_index, 0);
  EXPECT_GT(PendingIndex(pending, root + L"\\"), held_index);
  EXPECT_EQ(-1, PendingIndex(pending, held + L".remove"));
}

// The rename-aside rule, with a running program as the file that can be
// moved but not deleted. (Named unlike the product's programs, which the
// process tests end.)
class ScheduleRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = scratch_.Child(L"install");
    ASSERT_TRUE(MakeFolders(folder_));
  }

  // Copies the helper program to |name| in the folder and starts it.
  std::wstring StartProgram(const std::wstring& name) {
    std::wstring path = folder_ + L"\\" + name;
    EXPECT_TRUE(::CopyFileW(HelperProgram(L"removal_dummy_product.exe").c_str(), path.c_str(),
                            FALSE));
    running_.emplace_back(new ChildProcess(path));
    EXPECT_TRUE(running_.back()->valid());
    return path;
  }

  // Creates |path| and keeps it open without delete sharing.
  void HoldFile(const std::wstring& path) {
    ASSERT_TRUE(WriteTestFile(path, "held"));
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handle);
    held_.push_back(handle);
  }

  void TearDown() override {
    for (HANDLE handle : held_)
      ::CloseHandle(handle);
    running_.clear();
  }

  ScratchFolder scratch_;
  std::wstring folder_;
  std::vector<std::unique_ptr<ChildProcess>> running_;
  std::vector<HANDLE> held_;
};

TEST_F(ScheduleRemovalTest, StaleLeftoverIsDeletedAndTheLockedFileTakesItsName) {
  const std::wstring exe = StartProgram(L"Ambrisel.exe");
  ASSERT_TRUE(WriteTestFile(exe + L".remove", "stale"));
  const long long exe_size = FileSize(exe);

  EXPECT_FALSE(DeleteFileOrSchedule(exe));

  EXPECT_FALSE(PathExists(exe));
  EXPECT_EQ(exe_size, FileSize(exe + L".remove"));
  EXPECT_FALSE(PathExists(exe + L".remove1"));
  EXPECT_GE(PendingIndex(PendingDeletions(), exe + L".remove"), 0);
}

TEST_F(ScheduleRemovalTest, HeldCandidatesAreSkippedToTheNextFreeOne) {
  const std::wstring exe = StartProgram(L"Ambrisel.exe");
  HoldFile(exe + L".remove");
  HoldFile(exe + L".remove1");

  ScheduleRemoval(exe);

  EXPECT_FALSE(PathExists(exe));
  EXPECT_TRUE(PathExists(exe + L".remove2"));
  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_GE(PendingIndex(pending, exe + L".remove2"), 0);
  EXPECT_EQ(-1, PendingIndex(pending, exe + L".remove"));
}

TEST_F(ScheduleRemovalTest, PathAlreadyContainingRemoveIsRegisteredWhereItIs) {
  const std::wstring exe = StartProgram(L"Updater.remove.exe");

  ScheduleRemoval(exe);

  EXPECT_TRUE(PathExists(exe));
  EXPECT_FALSE(PathExists(exe + L".remove"));
  EXPECT_GE(PendingIndex(PendingDeletions(), exe), 0);
}

TEST_F(ScheduleRemovalTest, AllTwelveCandidatesTakenLeavesTheFileUnregistered) {
  const std::wstring exe = StartProgram(L"Ambrisel.exe");
  for (int index = 0; index < kRemovalCandidateCount; ++index)
    HoldFile(RemovalCandidate(exe, index));

  ScheduleRemoval(exe);

  EXPECT_TRUE(PathExists(exe));
  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_EQ(-1, PendingIndex(pending, exe));
  for (int index = 0; index < kRemovalCandidateCount; ++index)
    EXPECT_EQ(-1, PendingIndex(pending, RemovalCandidate(exe, index))) << index;
}

TEST_F(ScheduleRemovalTest, MissingFileRegistersNothing) {
  const std::wstring missing = folder_ + L"\\missing.lnk";

  EXPECT_FALSE(DeleteFileOrSchedule(missing));

  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_EQ(-1, PendingIndex(pending, missing));
  EXPECT_EQ(-1, PendingIndex(pending, missing + L".remove"));
}

// Paths longer than MAX_PATH are removed whole, and a held one is registered
// under its full name, never a shortened one.
TEST(RemoveFolderTreeTest, PathsBeyondMaxPathAreHandledWhole) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"install");
  std::wstring deep = root;
  for (int level = 0; level < 6; ++level)
    deep += L"\\" + std::wstring(60, static_cast<wchar_t>(L'a' + level));
  ASSERT_GT(deep.size(), static_cast<size_t>(MAX_PATH) + 60);
  ASSERT_TRUE(MakeFolders(deep));
  ASSERT_TRUE(WriteTestFile(deep + L"\\plain.txt"));
  const std::wstring held = deep + L"\\held.txt";
  ASSERT_TRUE(WriteTestFile(held));
  HANDLE handle = ::CreateFileW(ToWin32LongPath(held).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);

  RemoveFolderTree(root + L"\\");
  ::CloseHandle(handle);

  EXPECT_FALSE(PathExists(deep + L"\\plain.txt"));
  EXPECT_TRUE(PathExists(held));
  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_GE(PendingIndex(pending, held), 0);
  EXPECT_GT(PendingIndex(pending, root + L"\\"), PendingIndex(pending, held));
}

// A link inside the tree is removed or registered itself; the folder it
// points at keeps its content.
TEST(RemoveFolderTreeTest, LinksAreNeverWalkedInto) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"install");
  const std::wstring outside = scratch.Child(L"outside");
  ASSERT_TRUE(MakeFolders(root));
  ASSERT_TRUE(MakeFolders(outside + L"\\nested"));
  ASSERT_TRUE(WriteTestFile(outside + L"\\sentinel.txt"));
  ASSERT_TRUE(WriteTestFile(outside + L"\\nested\\sentinel.txt"));
  ASSERT_TRUE(WriteTestFile(root + L"\\Pomerix.exe"));
  const std::wstring link = root + L"\\linked";
  if (removal_testing::UnixPathOf(root).empty())
    GTEST_SKIP() << "links are made from the Unix side, which needs Wine";
  ASSERT_TRUE(removal_testing::MakeUnixSymlink("../outside", link));

  RemoveFolderTree(root + L"\\");
  // The folder given may itself be a link.
  const std::wstring top_link = scratch.Child(L"top-link");
  ASSERT_TRUE(removal_testing::MakeUnixSymlink("outside", top_link));
  RemoveFolderTree(top_link + L"\\");

  EXPECT_TRUE(PathExists(outside + L"\\sentinel.txt"));
  EXPECT_TRUE(PathExists(outside + L"\\nested\\sentinel.txt"));
  EXPECT_FALSE(PathExists(root + L"\\Pomerix.exe"));
  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_TRUE(!PathExists(link) || PendingIndex(pending, link) >= 0);
  EXPECT_TRUE(!PathExists(top_link) || PendingIndex(pending, top_link) >= 0);
  EXPECT_EQ(-1, PendingIndex(pending, link + L"\\sentinel.txt"));
  EXPECT_EQ(-1, PendingIndex(pending, outside + L"\\"));
  removal_testing::RemoveUnixLink(link);
  removal_testing::RemoveUnixLink(top_link);
}

TEST(RemoveUserDataTest, RemovesTheFolderOnlyWhenAskedTo) {
  struct Case {
    const wchar_t* flag;
    bool removed;
  } cases[] = {{L"", false}, {L"0", false}, {L"no", false}, {L"1", true}};
  SettingsStore& settings = SettingsStore::Instance();
  for (const Case& c : cases) {
    ScratchFolder scratch;
    const std::wstring user_data = scratch.Child(L"PomerixUser");
    ASSERT_TRUE(MakeFolders(user_data + L"\\cache"));
    ASSERT_TRUE(WriteTestFile(user_data + L"\\PomerixUser.ini", "[Globals]\r\n"));
    ASSERT_TRUE(WriteTestFile(user_data + L"\\cache\\x.db"));
    settings.Set(kSettingUserDataPath, user_data);
    settings.Set(kSettingDeleteUserDat, c.flag);

    EXPECT_TRUE(RemoveUserData());

    EXPECT_EQ(!c.removed, PathExists(user_data + L"\\PomerixUser.ini")) << c.flag;
    EXPECT_EQ(!c.removed, PathExists(user_data)) << c.flag;
  }
  settings.Set(kSettingDeleteUserDat, L"0");
}

}  // namespace
