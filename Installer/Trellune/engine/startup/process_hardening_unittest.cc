// The start-up hardening, in a process of its own as the program meets it:
// the variables come in the environment the process starts with (so the C
// runtime has its own copy of them), and the program lies in a folder beside
// a planted library, started with that folder as its current folder. The
// test program starts a copy of itself that way, running only the child half
// below.
#include "engine/startup/process_hardening.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/process_launch.h"
#include "engine/testing/test_support.h"

namespace {

using testing_support::HostPathToWindows;
using testing_support::ScopedTempFolder;

// Set in the child's environment; the child half runs only where it is.
const wchar_t kChildMarker[] = L"TRELLUNE_HARDENING_CHILD";
// The planted library's name: nothing of the system is called so.
const wchar_t kPlantedName[] = L"trellune_planted.dll";
const char kProxy[] = "http://proxy.example:3128";

std::wstring PlantedRecord(const std::wstring& folder) {
  return folder + L"\\" + kPlantedName + L".loaded";
}

std::wstring ChildRanMark(const std::wstring& folder) { return folder + L"\\child ran"; }

// The child: everything is checked after the two calls the program's entry
// makes.
TEST(ProcessHardeningChildTest, ScrubsEnvironmentAndLibrarySearch) {
  if (!_wgetenv(kChildMarker))
    GTEST_SKIP() << "runs only in the process ProcessHardeningTest starts";
  for (const wchar_t* name : kScrubbedEnvironmentVariables)
    ASSERT_NE(nullptr, _wgetenv(name)) << name << " did not reach the child";

  const LibrarySearchRestriction restriction = RestrictLibrarySearch();
  ScrubEnvironment();

  for (const wchar_t* name : kScrubbedEnvironmentVariables) {
    const std::string narrow(name, name + wcslen(name));
    EXPECT_EQ(nullptr, getenv(narrow.c_str())) << narrow << " (narrow runtime copy)";
    EXPECT_EQ(nullptr, _wgetenv(name)) << narrow << " (wide runtime copy)";
    EXPECT_EQ(0u, GetEnvironmentVariableW(name, nullptr, 0)) << narrow << " (process block)";
  }
  // The proxy stays, in every copy.
  ASSERT_NE(nullptr, getenv("HTTPS_PROXY"));
  EXPECT_STREQ(kProxy, getenv("HTTPS_PROXY"));
  EXPECT_NE(0u, GetEnvironmentVariableW(L"HTTPS_PROXY", nullptr, 0));

  EXPECT_TRUE(restriction.system_folder_only);
  EXPECT_TRUE(restriction.current_folder_removed);
  // By name the planted library in the program's (and current) folder is not
  // found; by its full path it loads, so it is not broken.
  const std::wstring folder = GetModuleFolder();
  EXPECT_EQ(nullptr, LoadLibraryW(kPlantedName));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(PlantedRecord(folder).c_str()))
      << "the planted library was loaded by name";
  LoadLibraryW((folder + L"\\" + kPlantedName).c_str());
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(PlantedRecord(folder).c_str()));
  // Tells the parent that the checks ran (a skip would also end with 0).
  testing_support::WriteFileBytes(ChildRanMark(folder), "ran");
}

// The environment block for the child: this one, with every scrubbed
// variable, a proxy and the marker added.
std::vector<wchar_t> ChildEnvironment() {
  std::vector<wchar_t> block;
  auto add = [&block](const std::wstring& entry) {
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(L'\0');
  };
  wchar_t* own = GetEnvironmentStringsW();
  for (const wchar_t* entry = own; *entry; entry += wcslen(entry) + 1)
    add(entry);
  FreeEnvironmentStringsW(own);
  for (const wchar_t* name : kScrubbedEnvironmentVariables)
    add(std::wstring(name) + L"=C:\\windows\\planted-by-user");
  add(L"HTTPS_PROXY=" + std::wstring(kProxy, kProxy + sizeof(kProxy) - 1));
  add(std::wstring(kChildMarker) + L"=1");
  block.push_back(L'\0');
  return block;
}

TEST(ProcessHardeningTest, ChildStartedWithPlantedEnvironmentAndLibrary) {
  ScopedTempFolder folder(L"hardening");
  ASSERT_TRUE(folder.valid());
  const std::wstring program = folder.path() + L"\\startup_unittests.exe";
  ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), program.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(HostPathToWindows(PLANTED_LIBRARY_PATH).c_str(),
                        (folder.path() + L"\\" + kPlantedName).c_str(), FALSE));

  std::wstring command = L"\"" + program + L"\" --gtest_filter=ProcessHardeningChildTest.*";
  std::vector<wchar_t> environment = ChildEnvironment();
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  ASSERT_TRUE(CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE,
                             CREATE_UNICODE_ENVIRONMENT, environment.data(), folder.path().c_str(),
                             &startup, &info));
  CloseHandle(info.hThread);
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(info.hProcess, 60000));
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  EXPECT_EQ(0u, code) << "the child's checks failed (its output is above)";
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(ChildRanMark(folder.path()).c_str()))
      << "the child's checks did not run";
}

}  // namespace
