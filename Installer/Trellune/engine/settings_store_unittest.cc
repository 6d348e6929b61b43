/*
 * Table-driven tests for JoinPath's separator rules and for IsSettingFlagSet's C-style integer
 * reading. They also check the store's Get/Set/SetInt behaviour and its single instance.
 * LoadDefaults is tested against the real program files and local application data folders.
 */
#include "engine/settings_store.h"

#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#include "engine/shell_folders.h"

namespace {

TEST(JoinPathTest, JoinsWithExactlyOneSeparator) {
  struct Case {
    const wchar_t* left;
    const wchar_t* right;
    // The expected results show that JoinPath only adds a separator and never removes one.
    const wchar_t* joined;
  } cases[] = {
      {L"C:\\Program Files", L"Pomerix", L"C:\\Program Files\\Pomerix"},
      {L"C:", L"Pomerix", L"C:Pomerix"},                  // drive colon: no separator
      {L"C:\\", L"Pomerix", L"C:\\Pomerix"},              // ends in "\"
      {L"C:/data/", L"Pomerix", L"C:/data/Pomerix"},      // ends in "/"
      {L"C:\\data", L"/sub/file.ini", L"C:\\data\\sub\\file.ini"},  // leading "/" turned
      {L"C:\\data", L"\\file.ini", L"C:\\data\\file.ini"},
      {L"C:\\data\\", L"\\file.ini", L"C:\\data\\\\file.ini"},      // both sides kept
      {L"C:\\data", L"a/b/c", L"C:\\data\\a\\b\\c"},
      {L"C:\\data", L"", L"C:\\data"},                    // empty right: unchanged
      {L"C:/data", L"", L"C:/data"},                      // ... even its "/"
      {L"", L"Pomerix", L"Pomerix"},                      // failed look-up: bare name
      {L"", L"/x", L"\\x"},
      {L"", L"", L""},
  };
  for (const Case& c : cases) {
    // Each failure is tagged with both inputs, so a failing table row can be told apart.
    SCOPED_TRACE(testing::Message() << "left=" << c.left << " right=" << c.right);
    EXPECT_EQ(c.joined, JoinPath(c.left, c.right));
  }
}

// The flag is whatever wcstol reads in base 10. "7up" gives 7, while "yes", "0x1" and " 0 1" all
// stop after a leading 0 or no digits and give 0.
TEST(SettingFlagTest, ReadsLikeCInteger) {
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

TEST(SettingsStoreTest, GetSetAndSetInt) {
  SettingsStore store;
  EXPECT_EQ(L"", store.Get(L"InstallPath"));
  EXPECT_FALSE(store.Contains(L"InstallPath"));  // Get never inserts

  store.SetInt(L"DeleteUserDat", 0);
  EXPECT_EQ(L"0", store.Get(L"DeleteUserDat"));
  store.SetInt(L"DeleteUserDat", 1);
  EXPECT_EQ(L"1", store.Get(L"DeleteUserDat"));
  // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
  store.SetInt(L"n", -2147483647 - 1);
  EXPECT_EQ(L"-2147483648", store.Get(L"n"));

  store.Set(L"Qid", L"abc");
  store.Set(L"Qid", L"def");
  EXPECT_EQ(L"def", store.Get(L"Qid"));
  EXPECT_EQ(L"", store.Get(L"qid"));  // keys are case-sensitive
}

TEST(SettingsStoreTest, InstanceIsOneObject) {
  // Both calls must return the same function-local static.
  EXPECT_EQ(&SettingsStore::Instance(), &SettingsStore::Instance());
}

TEST(SettingsStoreTest, LoadDefaultsFillsEveryKeyAndMakesTheFolders) {
  SettingsStore store;
  store.LoadDefaults();
  EXPECT_EQ(L"0", store.Get(L"DeleteUserDat"));
  EXPECT_EQ(L"pggf", store.Get(L"Qid"));
  EXPECT_EQ(JoinPath(GetProgramFilesFolder(), L"Pomerix"), store.Get(L"InstallPath"));
  EXPECT_EQ(JoinPath(GetLocalAppDataFolder(), L"PomerixUser"), store.Get(L"UserDataPath"));
  // One "\" is expected, so this assumes the local application data path does not end in a
  // separator.
  EXPECT_EQ(store.Get(L"UserDataPath") + L"\\PomerixUser.ini", store.Get(L"UserDataFilePath"));
  EXPECT_FALSE(GetProgramFilesFolder().empty());
  // LoadDefaults creates the install folder under program files, so this test needs the rights to
  // create a folder there.
  EXPECT_TRUE(PathIsDirectoryW(store.Get(L"InstallPath").c_str()));
  EXPECT_TRUE(PathIsDirectoryW(store.Get(L"UserDataPath").c_str()));
}

}  // namespace
