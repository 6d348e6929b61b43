// The restart half of the removal rule: what RemoveFolderTree leaves to the
// restart is gone after the test prefix restarts ("wineboot -r" processes the
// registered deletions, as Windows does at boot). Slow, and it restarts the
// whole prefix, so it runs on its own.
#include "engine/file_removal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "engine/testing/removal_test_support.h"
#include "engine/util/path_text.h"

namespace {

using removal_testing::ChildProcess;
using removal_testing::HelperProgram;
using removal_testing::MakeFolders;
using removal_testing::PathExists;
using removal_testing::PendingDeletions;
using removal_testing::PendingIndex;
using removal_testing::ScratchFolder;
using removal_testing::WriteTestFile;

TEST(RemovalRestartTest, EverythingRegisteredIsGoneAfterRestart) {
  ScratchFolder scratch;
  const std::wstring root = scratch.Child(L"install");
  const std::wstring exe = root + L"\\Sweepora.exe";
  const std::wstring held = root + L"\\logs\\held.log";
  const std::wstring deep_held = root + L"\\logs\\" + std::wstring(120, L'd') + L"\\" +
                                 std::wstring(120, L'e') + L"\\held.dat";
  ASSERT_TRUE(MakeFolders(root + L"\\logs\\" + std::wstring(120, L'd') + L"\\" +
                          std::wstring(120, L'e')));
  ASSERT_TRUE(::CopyFileW(HelperProgram(L"removal_dummy_product.exe").c_str(), exe.c_str(), FALSE));
  ASSERT_TRUE(WriteTestFile(root + L"\\Pomerix.exe"));
  ASSERT_TRUE(WriteTestFile(held));
  ASSERT_TRUE(WriteTestFile(deep_held));
  ChildProcess running(exe);
  ASSERT_TRUE(running.valid());
  HANDLE handles[2] = {};
  const std::wstring held_files[2] = {held, deep_held};
  for (int i = 0; i < 2; ++i) {
    handles[i] = ::CreateFileW(ToWin32LongPath(held_files[i]).c_str(), GENERIC_READ,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, handles[i]);
  }

  RemovalOutcome outcome;
  RemovalOptions options;
  options.restart_allowed = true;
  RemoveFolderTree(root + L"\\", options, &outcome);

  const std::wstring registered[] = {exe + L".remove", held, deep_held, root + L"\\logs\\",
                                     root + L"\\"};
  std::vector<std::wstring> pending = PendingDeletions();
  for (const std::wstring& path : registered) {
    EXPECT_GE(PendingIndex(pending, path), 0) << path;
    EXPECT_TRUE(PathExists(path)) << path;
  }
  EXPECT_FALSE(PathExists(root + L"\\Pomerix.exe"));

  // The programs holding the files end, as they would at shutdown.
  running.Terminate();
  for (HANDLE handle : handles)
    ::CloseHandle(handle);
  ASSERT_TRUE(removal_testing::RunAndWait(L"wineboot.exe -r", 120 * 1000));

  for (const std::wstring& path : registered)
    EXPECT_FALSE(PathExists(path)) << path;
  EXPECT_FALSE(PathExists(root));
  EXPECT_EQ(-1, PendingIndex(PendingDeletions(), root + L"\\"));
}

}  // namespace
