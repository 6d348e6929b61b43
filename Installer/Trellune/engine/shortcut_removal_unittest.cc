#include "engine/shortcut_removal.h"

#include <windows.h>

#include <shlobj.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/file_removal.h"
#include "engine/testing/removal_test_support.h"

namespace {

using removal_testing::HelperProgram;
using removal_testing::MakeFolders;
using removal_testing::PathExists;
using removal_testing::ScratchFolder;
using removal_testing::WriteTestFile;

std::wstring ShellFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE))
    return std::wstring();
  return path;
}

// Every place is cleaned for the user and for all users; the program-menu
// folder goes with all its content; other shortcuts stay, and so does a
// product shortcut lying directly in the user's program menu.
TEST(ShortcutRemovalTest, CleansAllSevenPlaces) {
  ScratchFolder scratch;
  const std::wstring desktop = scratch.Child(L"Desktop");
  ASSERT_TRUE(MakeFolders(desktop));
  // In the test prefix the user's desktop is a link to the host's home
  // folder; the test points it at a throwaway folder instead.
  removal_testing::ShellFolderRedirect redirect(L"Desktop", desktop);
  ASSERT_EQ(desktop, ShellFolder(CSIDL_DESKTOPDIRECTORY));

  const std::wstring quick_launch =
      ShellFolder(CSIDL_APPDATA) + L"\\Microsoft\\Internet Explorer\\Quick Launch";
  ASSERT_TRUE(MakeFolders(quick_launch));
  const std::wstring shortcut_places[] = {
      desktop, ShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY), ShellFolder(CSIDL_STARTMENU),
      ShellFolder(CSIDL_COMMON_PROGRAMS), quick_launch,
  };
  for (const std::wstring& place : shortcut_places) {
    ASSERT_TRUE(MakeFolders(place));
    ASSERT_TRUE(WriteTestFile(place + L"\\Velarind.lnk")) << place;
  }
  ASSERT_TRUE(WriteTestFile(desktop + L"\\Other.lnk"));
  const std::wstring user_menu = ShellFolder(CSIDL_PROGRAMS);
  const std::wstring common_menu = ShellFolder(CSIDL_COMMON_PROGRAMS);
  for (const std::wstring& menu : {user_menu, common_menu}) {
    ASSERT_TRUE(MakeFolders(menu + L"\\Velarind\\Tools"));
    ASSERT_TRUE(WriteTestFile(menu + L"\\Velarind\\Velarind.lnk"));
    ASSERT_TRUE(WriteTestFile(menu + L"\\Velarind\\Uninstall Velarind.lnk"));
    ASSERT_TRUE(WriteTestFile(menu + L"\\Velarind\\Tools\\Help.url"));
  }
  const std::wstring user_menu_shortcut = user_menu + L"\\Velarind.lnk";
  ASSERT_TRUE(WriteTestFile(user_menu_shortcut));

  RemovalOutcome outcome;
  EXPECT_TRUE(RemoveShortcuts(&outcome));
  EXPECT_TRUE(outcome.left().empty());

  for (const std::wstring& place : shortcut_places)
    EXPECT_FALSE(PathExists(place + L"\\Velarind.lnk")) << place;
  EXPECT_FALSE(PathExists(user_menu + L"\\Velarind"));
  EXPECT_FALSE(PathExists(common_menu + L"\\Velarind"));
  EXPECT_TRUE(PathExists(desktop + L"\\Other.lnk"));
  EXPECT_TRUE(PathExists(user_menu_shortcut));
  ::DeleteFileW(user_menu_shortcut.c_str());
}

// The text of |path| once the program writing it has made it.
std::string ReadWhenPresent(const std::wstring& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The writer opens the file without sharing; it can be read once closed.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      char buffer[4096];
      DWORD read = 0;
      ::ReadFile(file, buffer, sizeof(buffer), &read, nullptr);
      ::CloseHandle(file);
      return std::string(buffer, read);
    }
    ::Sleep(100);
  }
  return std::string();
}

// A test system folder in |scratch| with the recording stand-in as its
// regsvr32.exe; false when it cannot be made.
bool MakeTestSystemFolder(const ScratchFolder& scratch, std::wstring* system,
                          std::wstring* regsvr32) {
  *system = scratch.Child(L"system32");
  *regsvr32 = *system + L"\\regsvr32.exe";
  return MakeFolders(*system) &&
         ::CopyFileW(HelperProgram(L"removal_recording_regsvr32.exe").c_str(), regsvr32->c_str(),
                     FALSE);
}

// regsvr32 is started hidden, silent, for unregistration, with the plug-in
// path quoted, and the step does not wait for it.
TEST(PluginUnregistrationTest, StartsRegsvr32HiddenWithTheQuotedPath) {
  ScratchFolder scratch;
  std::wstring system, regsvr32;
  ASSERT_TRUE(MakeTestSystemFolder(scratch, &system, &regsvr32));
  const std::wstring plugin = scratch.Child(L"Program Files\\Velarind\\plug in.dll");

  EXPECT_EQ(0u, UnregisterPluginWith(system + L"\\", plugin));

  std::string record = ReadWhenPresent(regsvr32 + L".record");
  std::wstring expected = L"\"" + regsvr32 + L"\" /s /u \"" + plugin + L"\"\nshow=0\ncwd=" +
                          system + L"\n";
  EXPECT_EQ(std::string(expected.begin(), expected.end()), record);
}

// The plug-in paths come from the install folder the guard accepted, never
// from a name that leaves it or from a folder it refuses: regsvr32 runs
// elevated and loads what it is given.
TEST(PluginUnregistrationTest, OnlyPluginsInsideTheCheckedInstallFolder) {
  ScratchFolder scratch;
  std::wstring system, regsvr32;
  ASSERT_TRUE(MakeTestSystemFolder(scratch, &system, &regsvr32));
  const std::wstring record = regsvr32 + L".record";
  const std::wstring install = scratch.Child(L"Velarind");
  ASSERT_TRUE(MakeFolders(install + L"\\plugins"));
  ASSERT_TRUE(WriteTestFile(install + L"\\plugins\\in.dll"));
  ASSERT_TRUE(WriteTestFile(scratch.Child(L"outside.dll")));
  const std::vector<std::wstring> inside = {L"plugins\\in.dll"};

  // Not the product's folder: it holds no Pomerix.exe.
  UnregisterPluginFiles(system, install + L"\\", install, inside);
  ASSERT_TRUE(WriteTestFile(install + L"\\Pomerix.exe"));
  UnregisterPluginFiles(system, install + L"\\", install,
                        {L"..\\outside.dll", scratch.Child(L"outside.dll")});
  ::Sleep(1500);
  EXPECT_FALSE(PathExists(record)) << "regsvr32 was started";

  UnregisterPluginFiles(system, install + L"\\", install, inside);
  const std::wstring expected = L"\"" + regsvr32 + L"\" /s /u \"" + install +
                                L"\\plugins\\in.dll\"\nshow=0\ncwd=" + system + L"\n";
  EXPECT_EQ(std::string(expected.begin(), expected.end()), ReadWhenPresent(record));
}

TEST(PluginUnregistrationTest, PluginNamesMustStayInsideTheFolder) {
  const struct {
    const wchar_t* name;
    bool inside;
  } cases[] = {
      {L"plugin.dll", true},        {L"sub\\plugin.dll", true}, {L"sub/plugin.dll", true},
      {L"", false},                 {L"..\\plugin.dll", false}, {L"sub\\..\\..\\x.dll", false},
      {L".\\plugin.dll", false},   {L"\\plugin.dll", false},   {L"/plugin.dll", false},
      {L"C:\\x\\plugin.dll", false}, {L"C:plugin.dll", false},  {L"plugin.dll:stream", false},
      {L"sub\\\\plugin.dll", false}, {L"sub\\", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.inside, IsPluginNameInsideFolder(c.name)) << c.name;
}

TEST(PluginUnregistrationTest, MissingRegsvr32StartsNothing) {
  ScratchFolder scratch;
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND),
            UnregisterPluginWith(scratch.path(), scratch.Child(L"plugin.dll")));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), UnregisterPluginWith(L"", L"C:\\p.dll"));
  EXPECT_EQ(L"/s /u \"C:\\Program Files\\Velarind\\a b.dll\"",
            BuildUnregisterArguments(L"C:\\Program Files\\Velarind\\a b.dll"));
}

}  // namespace
