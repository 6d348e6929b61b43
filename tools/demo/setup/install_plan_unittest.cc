/*
 * Checks the plan that MakeInstallPlan builds from an install folder, a list of sources, a
 * spreader text and a version, without touching disk or registry. Each test compares one part of
 * the plan by position: the file copies, the uninstall and settings registry values, the
 * shortcuts, and the file-name helper behind the copy targets. Order inside each list is part of
 * what is checked, so reordering the plan fails these tests.
 */
#include "tools/demo/setup/install_plan.h"

#include <shlobj.h>

#include <gtest/gtest.h>

namespace demo_setup {
namespace {

const wchar_t kFolder[] = L"C:\\Program Files\\Pomerix";

// Answers the data of the first value named |name|, or the marker "<absent>" so that a missing
// value shows plainly in a failed expectation.
std::wstring ValueOf(const std::vector<RegistryValue>& values, const std::wstring& name) {
  for (const RegistryValue& value : values)
    if (value.name == name) return value.data;
  return L"<absent>";
}

TEST(InstallPlanTest, CopiesEachSourceByNameAndTheUninstallerTwice) {
  const InstallPlan plan = MakeInstallPlan(
      kFolder, {L"Z:\\b\\dist\\Pomerix.exe", L"Z:\\b\\dist\\Sweepora.exe", L"Z:/b/sim/Linqora.dll"}, L"x", L"1.0");
  // Sweepora.exe is copied twice, the second time as Ambrisel.exe right after its own entry; the
  // forward slashes of the last source still give "Linqora.dll".
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"Z:\\b\\dist\\Pomerix.exe", L"Pomerix.exe"},
      {L"Z:\\b\\dist\\Sweepora.exe", L"Sweepora.exe"},
      {L"Z:\\b\\dist\\Sweepora.exe", L"Ambrisel.exe"},
      {L"Z:/b/sim/Linqora.dll", L"Linqora.dll"},
  };
  ASSERT_EQ(expected.size(), plan.files.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].first, plan.files[i].source) << i;
    EXPECT_EQ(expected[i].second, plan.files[i].target) << i;
  }
}

TEST(InstallPlanTest, RegistryAndSettingsNameTheInstallation) {
  // No sources are given, yet the registry values are expected all the same, so they depend only
  // on the folder, spreader and version.
  const InstallPlan plan = MakeInstallPlan(kFolder, {}, L"SPREAD==", L"2.0.7.1651");
  EXPECT_EQ(L"Velarind", ValueOf(plan.uninstall_entry, L"DisplayName"));
  EXPECT_EQ(L"2.0.7.1651", ValueOf(plan.uninstall_entry, L"DisplayVersion"));
  // The path holds a blank, so the program is quoted and the switches follow.
  EXPECT_EQ(L"\"C:\\Program Files\\Pomerix\\Sweepora.exe\"", ValueOf(plan.uninstall_entry, L"UninstallString"));
  EXPECT_EQ(L"\"C:\\Program Files\\Pomerix\\Sweepora.exe\" unstall silent",
            ValueOf(plan.uninstall_entry, L"QuietUninstallString"));
  EXPECT_EQ(kFolder, ValueOf(plan.settings, L"InstallPath"));
  EXPECT_EQ(L"SPREAD==", ValueOf(plan.settings, L"Spreader"));
}

TEST(InstallPlanTest, ShortcutsSitWhereTheUninstallerLooksForThem) {
  const InstallPlan plan = MakeInstallPlan(kFolder, {}, L"", L"1");
  struct Expected {
    int place;
    const wchar_t* relative;
    const wchar_t* target;
  };
  // Expected in this order: per-user desktop, all-users desktop, then two entries in one folder
  // under the start menu programs, the last leading to the uninstaller.
  const Expected expected[] = {
      {CSIDL_DESKTOPDIRECTORY, L"Velarind.lnk", L"C:\\Program Files\\Pomerix\\Pomerix.exe"},
      {CSIDL_COMMON_DESKTOPDIRECTORY, L"Velarind.lnk", L"C:\\Program Files\\Pomerix\\Pomerix.exe"},
      {CSIDL_PROGRAMS, L"Velarind\\Velarind.lnk", L"C:\\Program Files\\Pomerix\\Pomerix.exe"},
      {CSIDL_PROGRAMS, L"Velarind\\卸载Velarind.lnk", L"C:\\Program Files\\Pomerix\\Sweepora.exe"},
  };
  ASSERT_EQ(std::size(expected), plan.shortcuts.size());
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(expected[i].place, plan.shortcuts[i].place) << i;
    EXPECT_EQ(expected[i].relative, plan.shortcuts[i].relative) << i;
    EXPECT_EQ(expected[i].target, plan.shortcuts[i].target) << i;
  }
}

TEST(InstallPlanTest, FileNameOfTakesTheLastPart) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\a\\b.dll", L"b.dll"}, {L"/x/y/z.exe", L"z.exe"}, {L"Z:\\m/n\\o.exe", L"o.exe"}, {L"bare.exe", L"bare.exe"},
  };
  // Both separators count, so "Z:\m/n\o.exe" ends at "o.exe", and a name without any separator
  // comes back whole.
  for (const auto& c : cases) EXPECT_EQ(c.second, FileNameOf(c.first)) << c.first;
}

}  // namespace
}  // namespace demo_setup
