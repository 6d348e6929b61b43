// What start-up passes on to the companion, and when it runs without window.
#include "engine/unattended_uninstall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/command_line_switches.h"

namespace {

TEST(UnattendedUninstallTest, CompanionGetsTheKnownSwitchesOnly) {
  struct {
    std::vector<std::wstring> arguments;
    std::wstring companion;
    bool unattended;
  } cases[] = {
      {{L"C:\\P\\Sweepora.exe"}, L"unstall", false},
      {{L"C:\\P\\Sweepora.exe", L"silent"}, L"unstall silent", true},
      {{L"C:\\P\\Sweepora.exe", L"SILENT", L"DeleteUserData"}, L"unstall silent deleteuserdata", true},
      {{L"C:\\P\\Sweepora.exe", L"deleteuserdata"}, L"unstall deleteuserdata", false},
      // A value after "=" still names the switch, and is not passed on.
      {{L"C:\\P\\Sweepora.exe", L"silent=\"x & calc\""}, L"unstall silent", true},
      // Three pieces are no switch at all; other words are dropped.
      {{L"C:\\P\\Sweepora.exe", L"silent==1", L"/quiet", L"x\" y"}, L"unstall", false},
  };
  for (const auto& c : cases) {
    CommandLineSwitches switches;
    for (const std::wstring& argument : c.arguments)
      switches.AddArgument(argument);
    EXPECT_EQ(c.companion, CompanionArguments(switches));
    EXPECT_EQ(c.unattended, IsUnattendedRequest(switches));
  }
}

}  // namespace
