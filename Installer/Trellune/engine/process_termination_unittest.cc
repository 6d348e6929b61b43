#include "engine/process_termination.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/removal_test_support.h"
#include "engine/verified_folder.h"

namespace {

using removal_testing::ChildProcess;
using removal_testing::HelperProgram;
using removal_testing::MakeFolders;
using removal_testing::ScratchFolder;

// Copies the helper program to |folder|\|name|; the copy's path.
std::wstring CopyProgram(const std::wstring& folder, const std::wstring& name) {
  EXPECT_TRUE(MakeFolders(folder));
  std::wstring path = folder + L"\\" + name;
  ::CopyFileW(HelperProgram(L"removal_dummy_product.exe").c_str(), path.c_str(), TRUE);
  return path;
}

// Starts |folder|\|name|, copied there when missing.
std::unique_ptr<ChildProcess> StartCopy(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = CopyProgram(folder, name);
  std::unique_ptr<ChildProcess> child(new ChildProcess(path));
  EXPECT_TRUE(child->valid()) << path;
  return child;
}

// The final path of the folder |path|, as the guard hands it on.
std::wstring VerifiedPath(const std::wstring& path) {
  VerifiedFolder folder;
  EXPECT_EQ(FolderCheck::kVerified, OpenVerifiedFolder(path, false, &folder)) << path;
  return folder.path;
}

// Another vendor's "Pomerix.exe" and "Updater.exe" start first, from a
// folder of their own; then three "Pomerix.exe" from the install folder, a
// "POMERIX.EXE" and an "Updater.exe" from inside it. The step ends two of
// the four launchers of the install folder, whatever the case of their
// names, and its updater, each with exit code 2; the other vendor's keep
// running although the snapshot lists them first.
TEST(ProcessTerminationTest, EndsOnlyTheInstallFoldersProcesses) {
  ScratchFolder scratch;
  const std::wstring install = scratch.Child(L"install");
  std::unique_ptr<ChildProcess> other_launcher = StartCopy(scratch.Child(L"vendor"), L"Pomerix.exe");
  std::unique_ptr<ChildProcess> other_updater = StartCopy(scratch.Child(L"vendor"), L"Updater.exe");
  std::vector<std::unique_ptr<ChildProcess>> launchers;
  for (int copy = 0; copy < 3; ++copy)
    launchers.push_back(StartCopy(install, L"Pomerix.exe"));
  launchers.push_back(StartCopy(install + L"\\bin", L"POMERIX.EXE"));
  std::unique_ptr<ChildProcess> updater = StartCopy(install + L"\\bin", L"Updater.exe");
  ASSERT_NE(0u, FindProcessIdByName(L"updater.EXE"));
  EXPECT_EQ(0u, FindProcessIdByName(L"Pomerix"));
  EXPECT_EQ(0u, FindProcessIdByName(L"NoSuchProgram.exe"));

  EXPECT_EQ(InstallFolderVerdict::kAccepted, EndInstallFolderProcesses(install + L"\\", install));

  // Each process the step ended is gone when it returns: the second look-up
  // must not have found the first one still dying and ended it again.
  int ended = 0;
  for (const auto& launcher : launchers) {
    if (launcher->WaitForExit(0)) {
      ++ended;
      EXPECT_EQ(2u, launcher->ExitCode());
    }
  }
  EXPECT_EQ(2, ended);
  ASSERT_TRUE(updater->WaitForExit(0));
  EXPECT_EQ(2u, updater->ExitCode());
  EXPECT_FALSE(other_launcher->WaitForExit(0));
  EXPECT_FALSE(other_updater->WaitForExit(0));

  // A second run ends the two launchers left in the install folder and
  // nothing else.
  EXPECT_EQ(2, EndProductProcesses(VerifiedPath(install)));
  for (const auto& launcher : launchers)
    EXPECT_TRUE(launcher->WaitForExit(0));
  EXPECT_EQ(0, EndProductProcesses(VerifiedPath(install)));
  EXPECT_FALSE(other_launcher->WaitForExit(0));
  EXPECT_FALSE(other_updater->WaitForExit(0));
}

// Without a verified install folder nothing is the product's: a folder the
// guard refuses (it holds no launcher) ends nothing, and neither does an
// empty folder path.
TEST(ProcessTerminationTest, EndsNothingWithoutAVerifiedFolder) {
  ScratchFolder scratch;
  const std::wstring folder = scratch.Child(L"tools");
  std::unique_ptr<ChildProcess> updater = StartCopy(folder, L"Updater.exe");

  EXPECT_EQ(InstallFolderVerdict::kNotProductFolder, EndInstallFolderProcesses(folder + L"\\", folder));
  EXPECT_EQ(InstallFolderVerdict::kMissing,
            EndInstallFolderProcesses(scratch.Child(L"absent") + L"\\", scratch.Child(L"absent")));
  EXPECT_EQ(0, EndProductProcesses(L""));
  EXPECT_FALSE(updater->WaitForExit(0));
}

// The image's place is its final path, not the text it was started by: a
// program of another folder started through a link inside the install folder
// is not the product's, and the product's own started through a link from
// outside is.
TEST(ProcessTerminationTest, JudgesTheImageByItsFinalPath) {
  ScratchFolder scratch;
  const std::wstring install = scratch.Child(L"install");
  const std::wstring vendor = scratch.Child(L"vendor");
  ASSERT_TRUE(MakeFolders(install));
  ASSERT_TRUE(MakeFolders(vendor));
  if (!removal_testing::MakeUnixSymlink(removal_testing::UnixPathOf(vendor),
                                        install + L"\\linked-vendor") ||
      !removal_testing::MakeUnixSymlink(removal_testing::UnixPathOf(install),
                                        scratch.Child(L"linked-install")))
    GTEST_SKIP() << "Unix links need Wine";
  CopyProgram(vendor, L"Updater.exe");
  std::unique_ptr<ChildProcess> other = StartCopy(install + L"\\linked-vendor", L"Updater.exe");
  std::unique_ptr<ChildProcess> own = StartCopy(scratch.Child(L"linked-install"), L"Pomerix.exe");
  const std::wstring install_path = VerifiedPath(install);
  // The program started through the install folder's link runs from the
  // vendor's folder.
  ScopedHandle started = OpenProcessInFolder(L"Updater.exe", VerifiedPath(vendor));
  ASSERT_TRUE(started);
  EXPECT_TRUE(SameFinalPath(VerifiedPath(vendor) + L"\\Updater.exe",
                            ProcessImageFinalPath(started.get())));
  started.Reset();

  EXPECT_EQ(1, EndProductProcesses(install_path));
  EXPECT_TRUE(own->WaitForExit(0));
  EXPECT_FALSE(other->WaitForExit(0));
}

TEST(ProcessTerminationTest, ImageInFolder) {
  struct Case {
    const wchar_t* image;
    const wchar_t* folder;
    bool inside;
  } cases[] = {
      {L"C:\\Program Files\\Pomerix\\Updater.exe", L"C:\\Program Files\\Pomerix", true},
      {L"c:\\program files\\pomerix\\bin\\x\\Updater.exe", L"C:\\Program Files\\Pomerix", true},
      {L"C:\\Program Files\\Pomerix\\Updater.exe", L"C:\\Program Files\\Pomerix\\", true},
      {L"C:\\Program Files\\Pomerix2\\Updater.exe", L"C:\\Program Files\\Pomerix", false},
      {L"C:\\Program Files\\Updater.exe", L"C:\\Program Files\\Pomerix", false},
      {L"C:\\Program Files\\Pomerix", L"C:\\Program Files\\Pomerix", false},
      {L"", L"C:\\Program Files\\Pomerix", false},
      {L"C:\\Program Files\\Pomerix\\Updater.exe", L"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.inside, IsImageInFolder(c.image, c.folder)) << c.image << " in " << c.folder;
}

}  // namespace
