#include "engine/process_termination.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/testing/removal_test_support.h"

namespace {

using removal_testing::ChildProcess;
using removal_testing::HelperProgram;
using removal_testing::MakeFolders;
using removal_testing::ScratchFolder;

// Copies the helper program to |folder|\|name| and starts it.
std::unique_ptr<ChildProcess> StartCopy(const std::wstring& folder, const std::wstring& name) {
  EXPECT_TRUE(MakeFolders(folder));
  std::wstring path = folder + L"\\" + name;
  ::CopyFileW(HelperProgram(L"removal_dummy_product.exe").c_str(), path.c_str(), FALSE);
  std::unique_ptr<ChildProcess> child(new ChildProcess(path));
  EXPECT_TRUE(child->valid()) << path;
  return child;
}

// Three "Pomerix.exe" and one "POMERIX.EXE" run: the step's two look-ups end
// two of the four, whatever the case of their names; "Updater.exe" is ended
// wherever it runs from. Ended processes carry exit code 2.
TEST(ProcessTerminationTest, EndsTwoLaunchersAndTheUpdaterByName) {
  ScratchFolder scratch;
  std::vector<std::unique_ptr<ChildProcess>> launchers;
  for (int copy = 0; copy < 3; ++copy)
    launchers.push_back(StartCopy(scratch.Child(L"install"), L"Pomerix.exe"));
  launchers.push_back(StartCopy(scratch.Child(L"capitals"), L"POMERIX.EXE"));
  std::unique_ptr<ChildProcess> updater = StartCopy(scratch.Child(L"elsewhere\\bin"),
                                                    L"Updater.exe");
  ASSERT_NE(0u, FindProcessIdByName(L"updater.EXE"));
  ASSERT_NE(0u, FindProcessIdByName(L"Pomerix.exe"));
  EXPECT_EQ(0u, FindProcessIdByName(L"Pomerix"));
  EXPECT_EQ(0u, FindProcessIdByName(L"NoSuchProgram.exe"));

  EXPECT_TRUE(EndProductProcesses());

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
  EXPECT_EQ(0u, FindProcessIdByName(L"Updater.exe"));
  EXPECT_NE(0u, FindProcessIdByName(L"pomerix.exe"));
}

}  // namespace
