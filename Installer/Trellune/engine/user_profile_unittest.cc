#include "engine/user_profile.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include "engine/file_removal.h"
#include "engine/install_folder_guard.h"
#include "engine/settings_store.h"
#include "engine/shell_folders.h"
#include "engine/testing/removal_test_support.h"

namespace {

using removal_testing::MakeFolders;
using removal_testing::PathExists;
using removal_testing::ScratchFolder;
using removal_testing::ShellFolderRedirect;
using removal_testing::WriteTestFile;

TEST(UserProfileTest, LiesInUserProfileOnlyStrictlyInside) {
  struct Case {
    const wchar_t* path;
    const wchar_t* profile;
    bool inside;
  } cases[] = {
      {L"C:\\Users\\ann\\AppData\\Local\\PomerixUser", L"C:\\Users\\ann", true},
      {L"c:\\users\\ANN\\AppData\\Local\\PomerixUser\\", L"C:\\Users\\ann\\", true},
      {L"\\\\?\\C:\\Users\\ann\\x", L"C:\\Users\\ann", true},
      {L"C:\\Users\\ann", L"C:\\Users\\ann", false},       // the profile itself
      {L"C:\\Users\\ann\\", L"C:\\Users\\ann", false},
      {L"C:\\Users\\anna\\AppData\\Local\\PomerixUser", L"C:\\Users\\ann", false},
      {L"C:\\Users\\bob\\AppData\\Local\\PomerixUser", L"C:\\Users\\ann", false},
      {L"C:\\Users", L"C:\\Users\\ann", false},
      {L"D:\\Users\\ann\\AppData", L"C:\\Users\\ann", false},
      {L"C:\\Users\\ann\\AppData", L"", false},  // no profile known: nothing is inside
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.inside, LiesInUserProfile(c.path, c.profile)) << c.path << " in " << c.profile;
}

// The profile comes from the machine's records, not from the user's shell
// folders: pointing "Local AppData" elsewhere does not move it.
TEST(UserProfileTest, IsTheMachinesRecordForThisUser) {
  const std::wstring profile = TokenUserProfileFolder();
  ASSERT_FALSE(profile.empty());
  wchar_t shell_profile[MAX_PATH] = {};
  ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_PROFILE, nullptr, 0, shell_profile)));
  EXPECT_TRUE(IsSameOrInsideFolder(profile, shell_profile) &&
              IsSameOrInsideFolder(shell_profile, profile))
      << profile << " / " << shell_profile;
  ScratchFolder scratch;
  ShellFolderRedirect redirect(L"Local AppData", scratch.path());
  EXPECT_EQ(profile, TokenUserProfileFolder());
}

// Another user's profile as the user data: left, recorded with its reason;
// inside this user's profile it goes.
TEST(UserProfileTest, UserDataIsRemovedOnlyInsideTheProfile) {
  ScratchFolder scratch;
  const std::wstring profile = scratch.Child(L"ann");
  struct Case {
    std::wstring user_data;
    bool removed;
  } cases[] = {
      {profile + L"\\AppData\\Local\\PomerixUser", true},
      {scratch.Child(L"bob\\AppData\\Local\\PomerixUser"), false},
      {scratch.Child(L"anna\\PomerixUser"), false},  // shares the profile's name as a prefix
      {profile, false},                               // the profile itself
  };
  SettingsStore settings;
  settings.Set(kSettingDeleteUserDat, L"1");
  for (const Case& c : cases) {
    ASSERT_TRUE(MakeFolders(c.user_data + L"\\Backup"));
    ASSERT_TRUE(WriteTestFile(c.user_data + L"\\Backup\\Manifest.db"));
    settings.Set(kSettingUserDataPath, c.user_data);
    RemovalOutcome outcome;
    RemoveUserData(settings, profile, &outcome);
    EXPECT_EQ(!c.removed, PathExists(c.user_data + L"\\Backup\\Manifest.db")) << c.user_data;
    if (c.removed) {
      EXPECT_TRUE(outcome.left().empty()) << c.user_data;
      continue;
    }
    ASSERT_EQ(1u, outcome.left().size()) << c.user_data;
    EXPECT_EQ(c.user_data, outcome.left()[0].path);
    EXPECT_NE(std::wstring::npos, outcome.left()[0].reason.find(L"not inside the profile"));
  }
}

// The same with the profile the machine records: a folder in another user's
// profile (not a link, not a protected folder) stays.
TEST(UserProfileTest, AnotherUsersDataStaysInARealRun) {
  const std::wstring profile = TokenUserProfileFolder();
  ASSERT_FALSE(profile.empty());
  const std::wstring other =
      profile.substr(0, profile.find_last_of(L'\\')) + L"\\pomerix-other-user";
  const std::wstring user_data = other + L"\\AppData\\Local\\PomerixUser";
  ASSERT_TRUE(MakeFolders(user_data));
  ASSERT_TRUE(WriteTestFile(user_data + L"\\PomerixUser.ini"));
  SettingsStore settings;
  settings.Set(kSettingDeleteUserDat, L"1");
  settings.Set(kSettingUserDataPath, user_data);
  RemovalOutcome outcome;
  RemoveUserData(settings, &outcome);
  EXPECT_TRUE(PathExists(user_data + L"\\PomerixUser.ini"));
  EXPECT_EQ(1u, outcome.left().size());
  RemovalOutcome cleanup;
  RemovalOptions options;
  RemoveFolderTree(other + L"\\", options, &cleanup);
  EXPECT_FALSE(PathExists(other));
}

// Start-up makes the missing user-data folder only inside the profile:
// "Local AppData" pointed into another user's profile gets nothing.
TEST(UserProfileTest, StartUpCreatesTheUserDataFolderOnlyInsideTheProfile) {
  const std::wstring profile = TokenUserProfileFolder();
  ASSERT_FALSE(profile.empty());
  const std::wstring other_local =
      profile.substr(0, profile.find_last_of(L'\\')) + L"\\pomerix-other-user\\AppData\\Local";
  ScratchFolder inside;  // in the user's temporary folder, inside the profile
  struct Case {
    std::wstring local_app_data;
    bool created;
  } cases[] = {{inside.path(), true}, {other_local, false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(MakeFolders(c.local_app_data));
    ShellFolderRedirect redirect(L"Local AppData", c.local_app_data);
    ASSERT_EQ(c.local_app_data, GetLocalAppDataFolder());
    SettingsStore store;
    store.LoadDefaults();
    EXPECT_EQ(c.local_app_data + L"\\PomerixUser", store.Get(kSettingUserDataPath));
    EXPECT_EQ(c.created, PathExists(c.local_app_data + L"\\PomerixUser")) << c.local_app_data;
  }
  const std::wstring other = other_local.substr(0, other_local.size() - 14);  // "\AppData\Local"
  RemovalOutcome cleanup;
  RemoveFolderTree(other + L"\\", RemovalOptions(), &cleanup);
  EXPECT_FALSE(PathExists(other));
}

}  // namespace
