#include "engine/file_removal.h"

#include <windows.h>

#include <memory>

#include <gtest/gtest.h>

#include "engine/file_handle.h"
#include "engine/install_folder_guard.h"
#include "engine/settings_store.h"
#include "engine/testing/removal_test_support.h"
#include "engine/util/path_text.h"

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

// The options of the install folder under program files, where held files
// may be registered for the restart.
RemovalOptions Restartable() {
  RemovalOptions options;
  options.restart_allowed = true;
  return options;
}

// True when |outcome| records |path| as left (compared ignoring case).
bool RecordsLeft(const RemovalOutcome& outcome, const std::wstring& path) {
  for (const LeftEntry& entry : outcome.left()) {
    if (::lstrcmpiW(entry.path.c_str(), path.c_str()) == 0 && !entry.reason.empty())
      return true;
  }
  return false;
}

TEST(FileRemovalTextTest, RemovalCandidates) {
  EXPECT_EQ(L"C:\\a\\b.exe.remove", RemovalCandidate(L"C:\\a\\b.exe", 0));
  EXPECT_EQ(L"C:\\a\\b.exe.remove1", RemovalCandidate(L"C:\\a\\b.exe", 1));
  EXPECT_EQ(L"C:\\a\\b.exe.remove11", RemovalCandidate(L"C:\\a\\b.exe", 11));
}

// The walk's rule for an opened entry: the system's name of it must be its
// folder's name, one separator and its own name, case aside.
TEST(FileRemovalTextTest, EntryNameMustBeDirectlyInItsFolder) {
  const std::wstring folder = L"\\??\\C:\\Data\\Tree";
  struct Case {
    std::wstring object_name;
    std::wstring folder;
    bool inside;
  } cases[] = {
      {L"\\??\\C:\\Data\\Tree\\f1.dat", folder, true},
      {L"\\??\\c:\\DATA\\tree\\F1.DAT", folder, true},
      {L"\\??\\C:\\f1.dat", L"\\??\\C:\\", true},
      {L"\\??\\C:\\Data\\Other\\f1.dat", folder, false},  // a link's target
      {L"\\??\\C:\\Data\\Tree\\sub\\f1.dat", folder, false},
      {L"\\??\\C:\\Data\\Tree-f1.dat", folder, false},
      {L"\\??\\C:\\Data\\Tree\\f1.dat", L"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.inside, IsNameInFolder(c.object_name, c.folder, L"f1.dat")) << c.object_name;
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

  RemovalOutcome outcome;
  RemoveFolderTree(root + L"\\", Restartable(), &outcome);

  EXPECT_FALSE(PathExists(root));
  EXPECT_TRUE(outcome.left().empty());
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
  // A leftover of an earlier uninstall, which the listing names too.
  ASSERT_TRUE(WriteTestFile(exe + L".remove", "stale"));
  ChildProcess running(exe);
  ASSERT_TRUE(running.valid());

  RemovalOutcome outcome;
  RemoveFolderTree(root + L"\\", Restartable(), &outcome);
  EXPECT_TRUE(outcome.left().empty());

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

  RemovalOutcome outcome;
  EXPECT_FALSE(DeleteFileOrSchedule(held, Restartable(), &outcome));
  RemoveFolderTree(root + L"\\", Restartable(), &outcome);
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
  RemovalOutcome outcome_;
};

TEST_F(ScheduleRemovalTest, StaleLeftoverIsDeletedAndTheLockedFileTakesItsName) {
  const std::wstring exe = StartProgram(L"Ambrisel.exe");
  ASSERT_TRUE(WriteTestFile(exe + L".remove", "stale"));
  const long long exe_size = FileSize(exe);

  EXPECT_FALSE(DeleteFileOrSchedule(exe, Restartable(), &outcome_));

  EXPECT_FALSE(PathExists(exe));
  EXPECT_EQ(exe_size, FileSize(exe + L".remove"));
  EXPECT_FALSE(PathExists(exe + L".remove1"));
  EXPECT_GE(PendingIndex(PendingDeletions(), exe + L".remove"), 0);
}

TEST_F(ScheduleRemovalTest, HeldCandidatesAreSkippedToTheNextFreeOne) {
  const std::wstring exe = StartProgram(L"Ambrisel.exe");
  HoldFile(exe + L".remove");
  HoldFile(exe + L".remove1");

  DeleteFileOrSchedule(exe, Restartable(), &outcome_);

  EXPECT_FALSE(PathExists(exe));
  EXPECT_TRUE(PathExists(exe + L".remove2"));
  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_GE(PendingIndex(pending, exe + L".remove2"), 0);
  EXPECT_EQ(-1, PendingIndex(pending, exe + L".remove"));
}

TEST_F(ScheduleRemovalTest, PathAlreadyContainingRemoveIsRegisteredWhereItIs) {
  const std::wstring exe = StartProgram(L"Updater.remove.exe");

  DeleteFileOrSchedule(exe, Restartable(), &outcome_);

  EXPECT_TRUE(PathExists(exe));
  EXPECT_FALSE(PathExists(exe + L".remove"));
  EXPECT_GE(PendingIndex(PendingDeletions(), exe), 0);
}

TEST_F(ScheduleRemovalTest, AllTwelveCandidatesTakenLeavesTheFileUnregistered) {
  const std::wstring exe = StartProgram(L"Ambrisel.exe");
  for (int index = 0; index < kRemovalCandidateCount; ++index)
    HoldFile(RemovalCandidate(exe, index));

  DeleteFileOrSchedule(exe, Restartable(), &outcome_);

  EXPECT_TRUE(PathExists(exe));
  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_EQ(-1, PendingIndex(pending, exe));
  for (int index = 0; index < kRemovalCandidateCount; ++index)
    EXPECT_EQ(-1, PendingIndex(pending, RemovalCandidate(exe, index))) << index;
}

TEST_F(ScheduleRemovalTest, MissingFileRegistersNothing) {
  const std::wstring missing = folder_ + L"\\missing.lnk";

  EXPECT_FALSE(DeleteFileOrSchedule(missing, Restartable(), &outcome_));
  EXPECT_TRUE(outcome_.left().empty());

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

  RemovalOutcome outcome;
  RemoveFolderTree(root + L"\\", Restartable(), &outcome);
  ::CloseHandle(handle);

  EXPECT_FALSE(PathExists(deep + L"\\plain.txt"));
  EXPECT_TRUE(PathExists(held));
  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_GE(PendingIndex(pending, held), 0);
  EXPECT_GT(PendingIndex(pending, root + L"\\"), PendingIndex(pending, held));
}

// Names ending in "." or " " are valid for the system but lost in the plain
// Win32 form, which trims them: the registrations for the restart use the
// literal form, so that the restart deletes these very files and not others
// named without the dot or blank. (Held without delete sharing, they are
// registered where they are. Wine names an open file without such an ending,
// so there the walk could not check one it opens; these it never opens.)
TEST(RemoveFolderTreeTest, RestartRegistrationsKeepTrailingDotsAndBlanks) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"install");
  const std::wstring held[] = {root + L"\\held ", root + L"\\held."};
  ASSERT_TRUE(MakeFolders(root));
  HANDLE handles[2] = {};
  for (int i = 0; i < 2; ++i) {
    handles[i] = ::CreateFileW(ToLiteralPath(held[i]).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                               nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handles[i]) << held[i];
  }

  RemovalOutcome outcome;
  RemoveFolderTree(root + L"\\", Restartable(), &outcome);
  for (HANDLE handle : handles)
    ::CloseHandle(handle);

  std::vector<std::wstring> pending = PendingDeletions();
  for (const std::wstring& path : held) {
    EXPECT_GE(PendingIndex(pending, path), 0) << path;
    EXPECT_GT(PendingIndex(pending, root + L"\\"), PendingIndex(pending, path)) << path;
  }
  EXPECT_EQ(-1, PendingIndex(pending, root + L"\\held"));
  EXPECT_TRUE(outcome.left().empty());
  // The scratch folder's clean-up goes by the plain form: these go here.
  for (const std::wstring& path : held)
    ::DeleteFileW(ToLiteralPath(path).c_str());
}

// A tree nested |levels| deep under |root|, one folder "d" per level, made
// by handle (no path of that depth is ever spelled), with a file at the top
// and one at the bottom.
void MakeDeepTree(const std::wstring& root, int levels) {
  ASSERT_TRUE(MakeFolders(root));
  ASSERT_TRUE(WriteTestFile(root + L"\\top.txt"));
  FileHandle folder = OpenFolderPath(root, false);
  ASSERT_TRUE(folder.is_valid());
  for (int level = 0; level < levels; ++level) {
    ASSERT_TRUE(CreateFolderInFolder(folder.get(), L"d")) << level;
    LONG status = 0;
    folder = OpenInFolder(folder.get(), L"d", EntryKind::kFolderToList, &status);
    ASSERT_TRUE(folder.is_valid()) << level;
  }
  LONG status = 0;
  ASSERT_TRUE(OpenForAppendInFolder(folder.get(), L"bottom.txt", true, &status).is_valid());
}

// What a walk on a thread of its own is given and leaves.
struct SmallStackWalk {
  std::wstring root;
  RemovalOutcome outcome;
};

// The stack the walk is left with. A walk that recursed once per level took
// about 250 bytes a level and overflowed it at about 260 levels.
const size_t kSmallStack = 64 * 1024;
const int kDeepTreeLevels = 400;

DWORD WINAPI RunWalkOnSmallStack(void* parameter) {
  // Wine gives every thread a stack of at least 1 MiB whatever is asked for;
  // what lies beyond |kSmallStack| is used up here first, so the walk has the
  // same small stack on both systems.
  MEMORY_BASIC_INFORMATION stack = {};
  ::VirtualQuery(&stack, &stack, sizeof(stack));
  const size_t room = reinterpret_cast<char*>(&stack) - static_cast<char*>(stack.AllocationBase);
  volatile char* used = nullptr;
  if (room > kSmallStack + 4096) {
    used = static_cast<volatile char*>(__builtin_alloca(room - kSmallStack));
    used[0] = 0;
  }
  auto* walk = static_cast<SmallStackWalk*>(parameter);
  RemoveFolderTree(walk->root + L"\\", RemovalOptions(), &walk->outcome);
  return 0;
}

// The walk keeps its own stack of open folders instead of recursing: a tree
// deeper than the thread's stack could recurse through goes whole.
TEST(RemoveFolderTreeTest, TreeOfAnyDepthGoesOnASmallStack) {
  ScratchFolder scratch;
  SmallStackWalk walk;
  walk.root = scratch.Child(L"deep");
  MakeDeepTree(walk.root, kDeepTreeLevels);

  HANDLE thread = ::CreateThread(nullptr, kSmallStack, RunWalkOnSmallStack, &walk,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  ASSERT_NE(nullptr, thread);
  ASSERT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(thread, 300 * 1000));
  DWORD exit_code = 1;
  ::GetExitCodeThread(thread, &exit_code);
  ::CloseHandle(thread);

  EXPECT_EQ(0u, exit_code);
  EXPECT_FALSE(PathExists(walk.root));
  EXPECT_TRUE(walk.outcome.left().empty());
  EXPECT_TRUE(walk.outcome.scheduled().empty());
}

// A link inside the tree is removed as a link or left, never walked into and
// never deleted through: the folder or file it points at keeps its content.
// (Windows opens a link itself and deletes it; Wine opens through a Unix link,
// so the walk leaves it and says so.)
TEST(RemoveFolderTreeTest, LinksAreNeverWalkedIntoOrDeletedThrough) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"install");
  const std::wstring outside = scratch.Child(L"outside");
  ASSERT_TRUE(MakeFolders(root));
  ASSERT_TRUE(MakeFolders(outside + L"\\nested"));
  ASSERT_TRUE(WriteTestFile(outside + L"\\sentinel.txt"));
  ASSERT_TRUE(WriteTestFile(outside + L"\\nested\\sentinel.txt"));
  ASSERT_TRUE(WriteTestFile(root + L"\\Pomerix.exe"));
  if (removal_testing::UnixPathOf(root).empty())
    GTEST_SKIP() << "links are made from the Unix side, which needs Wine";
  const std::wstring folder_link = root + L"\\linked";
  const std::wstring file_link = root + L"\\linked.txt";
  ASSERT_TRUE(removal_testing::MakeUnixSymlink("../outside", folder_link));
  ASSERT_TRUE(removal_testing::MakeUnixSymlink("../outside/sentinel.txt", file_link));

  RemovalOutcome outcome;
  RemoveFolderTree(root + L"\\", Restartable(), &outcome);
  // The folder given may itself be a link.
  const std::wstring top_link = scratch.Child(L"top-link");
  ASSERT_TRUE(removal_testing::MakeUnixSymlink("outside", top_link));
  RemoveFolderTree(top_link + L"\\", Restartable(), &outcome);

  EXPECT_TRUE(PathExists(outside + L"\\sentinel.txt"));
  EXPECT_TRUE(PathExists(outside + L"\\nested\\sentinel.txt"));
  EXPECT_FALSE(PathExists(root + L"\\Pomerix.exe"));
  for (const std::wstring& link : {folder_link, file_link, top_link})
    EXPECT_TRUE(!PathExists(link) || RecordsLeft(outcome, link)) << link;
  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_EQ(-1, PendingIndex(pending, folder_link + L"\\sentinel.txt"));
  EXPECT_EQ(-1, PendingIndex(pending, outside + L"\\"));
  EXPECT_EQ(-1, PendingIndex(pending, outside + L"\\sentinel.txt"));
  removal_testing::RemoveUnixLink(folder_link);
  removal_testing::RemoveUnixLink(file_link);
  removal_testing::RemoveUnixLink(top_link);
}

// A second name of a read-only file outside the tree: deleting the name in
// the tree is fine, clearing the shared read-only attribute is not.
TEST(RemoveFolderTreeTest, ReadOnlyFileWithAnotherNameKeepsItsAttribute) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"userdata");
  const std::wstring outside = scratch.Child(L"protected.ini");
  ASSERT_TRUE(MakeFolders(root));
  ASSERT_TRUE(WriteTestFile(outside));
  ASSERT_TRUE(::SetFileAttributesW(outside.c_str(), FILE_ATTRIBUTE_READONLY));
  if (removal_testing::UnixPathOf(root).empty())
    GTEST_SKIP() << "second names are made from the Unix side, which needs Wine";
  ASSERT_TRUE(removal_testing::MakeUnixHardLink(outside, root + L"\\second-name.ini"));

  RemovalOutcome outcome;
  RemoveFolderTree(root, RemovalOptions(), &outcome);

  EXPECT_TRUE(PathExists(outside));
  EXPECT_NE(0u, ::GetFileAttributesW(outside.c_str()) & FILE_ATTRIBUTE_READONLY);
  // Under Wine the read-only mark is the file's Unix mode, shared by both
  // names: the name in the tree cannot be deleted without changing it.
  EXPECT_TRUE(!PathExists(root + L"\\second-name.ini") ||
              RecordsLeft(outcome, root + L"\\second-name.ini"));
  ::SetFileAttributesW(outside.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Outside the protected install folder nothing is registered for the
// restart: a file in use is left and recorded, and so is its folder.
TEST(RemoveFolderTreeTest, WithoutRestartRegistrationsHeldFilesAreLeftAndRecorded) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"userdata");
  const std::wstring held = root + L"\\held.db";
  ASSERT_TRUE(MakeFolders(root));
  ASSERT_TRUE(WriteTestFile(held));
  ASSERT_TRUE(WriteTestFile(root + L"\\free.db"));
  HANDLE handle = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, handle);

  RemovalOutcome outcome;
  RemoveFolderTree(root, RemovalOptions(), &outcome);
  ::CloseHandle(handle);

  EXPECT_FALSE(PathExists(root + L"\\free.db"));
  EXPECT_TRUE(PathExists(held));
  EXPECT_TRUE(RecordsLeft(outcome, held));
  EXPECT_TRUE(RecordsLeft(outcome, root));
  EXPECT_TRUE(outcome.scheduled().empty());
  std::vector<std::wstring> pending = PendingDeletions();
  EXPECT_EQ(-1, PendingIndex(pending, held));
  EXPECT_EQ(-1, PendingIndex(pending, root + L"\\"));
}

// The race the walk must survive: a folder it has listed but not yet entered
// is swapped for a link to a protected folder. The link's target keeps every
// file; the rest of the tree goes.
TEST(RemoveFolderTreeTest, FolderSwappedForALinkAfterTheListingIsNotEntered) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"userdata");
  const std::wstring protected_folder = scratch.Child(L"protected");
  ASSERT_TRUE(MakeFolders(root + L"\\a-first"));
  ASSERT_TRUE(MakeFolders(root + L"\\b-swapped"));
  ASSERT_TRUE(MakeFolders(root + L"\\c-last"));
  ASSERT_TRUE(MakeFolders(protected_folder));
  for (const wchar_t* name : {L"a-first", L"b-swapped", L"c-last"})
    ASSERT_TRUE(WriteTestFile(root + L"\\" + name + L"\\data.bin"));
  ASSERT_TRUE(WriteTestFile(protected_folder + L"\\data.bin"));
  ASSERT_TRUE(WriteTestFile(protected_folder + L"\\system.cfg"));
  if (removal_testing::UnixPathOf(root).empty())
    GTEST_SKIP() << "links are made from the Unix side, which needs Wine";

  const std::wstring swapped = root + L"\\b-swapped";
  bool swap_done = false;
  RemovalOptions options;
  options.before_entering = [&](const std::wstring& folder) {
    if (::lstrcmpiW(folder.c_str(), swapped.c_str()) == 0)
      swap_done = removal_testing::SwapFolderForUnixSymlink(swapped, protected_folder);
  };
  RemovalOutcome outcome;
  RemoveFolderTree(root, options, &outcome);

  ASSERT_TRUE(swap_done);
  EXPECT_TRUE(PathExists(protected_folder + L"\\data.bin"));
  EXPECT_TRUE(PathExists(protected_folder + L"\\system.cfg"));
  EXPECT_FALSE(PathExists(root + L"\\a-first"));
  EXPECT_FALSE(PathExists(root + L"\\c-last"));
  EXPECT_TRUE(RecordsLeft(outcome, swapped));
  removal_testing::RemoveUnixLink(swapped);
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

    RemovalOutcome outcome;
    RemoveUserData(settings, &outcome);
    EXPECT_TRUE(outcome.left().empty()) << c.flag;

    EXPECT_EQ(!c.removed, PathExists(user_data + L"\\PomerixUser.ini")) << c.flag;
    EXPECT_EQ(!c.removed, PathExists(user_data)) << c.flag;
  }
  settings.Set(kSettingDeleteUserDat, L"0");
}

}  // namespace
