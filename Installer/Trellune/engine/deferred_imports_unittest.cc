// The deferred imports in a program that links them: nothing loaded at start,
// each library loaded from the system folder at its first call, and each
// called function's slot then holding the function itself.
#include "engine/deferred_imports.h"

#include <winsock2.h>
#include <bcrypt.h>
#include <dbghelp.h>
#include <objidl.h>
#include <gdiplus.h>
#include <userenv.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Returns an empty string when GetSystemDirectoryW fails, which gives 0. It also does so when the
// folder does not fit, where the call returns the needed size, which is MAX_PATH or more.
std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length < MAX_PATH ? length : 0);
}

// The call returns the number of characters copied, so the string ends at the path's end rather
// than at MAX_PATH.
std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  return std::wstring(path, length);
}

// Must run before anything in this process calls into a deferred library, because the first check
// expects none of them to be loaded yet.
TEST(DeferredImportsTest, LibrariesLoadAtTheirFirstCallAndCalledSlotsHoldTheFunction) {
  for (const wchar_t* library : kDeferredLibraries)
    EXPECT_EQ(nullptr, GetModuleHandleW(library)) << library << " was loaded before any call";
  size_t count = 0;
  const DeferredImport* table = DeferredImportTable(&count);
  ASSERT_GT(count, 0u);
  // Each slot's value before any call is its stub. It is saved so that later checks can tell a
  // slot that was bound from one that was not.
  std::vector<void*> stubs;
  for (size_t i = 0; i < count; ++i)
    stubs.push_back(*table[i].slot);

  // One real call (or a pair) into each library, through the slots.
  WSADATA data = {};
  ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
  // The swap runs on a little-endian machine, so the two bytes of 0x1234 come back as 0x3412.
  EXPECT_EQ(0x3412, htons(0x1234));
  EXPECT_EQ(0, WSACleanup());
  unsigned char random[32] = {};
  // A null algorithm handle together with BCRYPT_USE_SYSTEM_PREFERRED_RNG draws from the system's
  // random source.
  ASSERT_EQ(0, BCryptGenRandom(nullptr, random, sizeof(random), BCRYPT_USE_SYSTEM_PREFERRED_RNG));
  EXPECT_NE(std::string(32, '\0'), std::string(reinterpret_cast<char*>(random), sizeof(random)));
  wchar_t profiles[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  ASSERT_TRUE(GetProfilesDirectoryW(profiles, &size));
  EXPECT_NE(L'\0', profiles[0]);
  HCERTSTORE store = CertOpenSystemStoreA(0, "ROOT");
  ASSERT_NE(nullptr, store);
  EXPECT_TRUE(CertCloseStore(store, 0));
  // The gdiplus and dbghelp calls are not in the table. They serve only to load those libraries,
  // so that the system-folder check below covers them.
  void* block = Gdiplus::DllExports::GdipAlloc(16);
  ASSERT_NE(nullptr, block);
  Gdiplus::DllExports::GdipFree(block);
  // No file, so no dump; the call is what counts (Wine answers TRUE even so).
  MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), nullptr, MiniDumpNormal, nullptr,
                    nullptr, nullptr);
  // Entries in this set are matched against entry.function in the table. A name that is not in the
  // table has no effect.
  const std::set<std::string> called = {
      "WSAStartup",           "htons",          "WSACleanup", "BCryptGenRandom",
      "GetProfilesDirectoryW", "CertOpenSystemStoreA", "CertCloseStore", "GdipAlloc",
      "GdipFree",             "MiniDumpWriteDump"};

  const std::wstring system_folder = SystemFolder();
  for (const wchar_t* library : kDeferredLibraries) {
    HMODULE module = GetModuleHandleW(library);
    ASSERT_NE(nullptr, module) << library;
    // Compares only the folder's length, ignoring case. For example, "C:\Windows\system32" matches
    // the start of "C:\WINDOWS\System32\ws2_32.dll".
    EXPECT_EQ(0, _wcsnicmp(system_folder.c_str(), ModulePath(module).c_str(), system_folder.size()))
        << ModulePath(module);
  }
  for (size_t i = 0; i < count; ++i) {
    const DeferredImport& entry = table[i];
    // This depends on every library being loaded, as asserted above. Otherwise GetModuleHandleW
    // would give null and the lookup would fail.
    void* real = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(entry.library), entry.function));
    ASSERT_NE(nullptr, real) << entry.function;
    if (called.count(entry.function)) {
      EXPECT_EQ(real, *entry.slot) << entry.function << " is not bound after its call";
    } else {
      // An uncalled function must still hold the stub saved before the calls. This proves that
      // binding happens per function, not per library.
      EXPECT_EQ(stubs[i], *entry.slot) << entry.function << " was bound without a call";
      EXPECT_NE(real, *entry.slot) << entry.function;
    }
  }
}

TEST(DeferredImportsTest, MissingLibraryOrFunctionIsNotFound) {
  // The slot starts null and must stay null, because LookUpDeferredImport never writes the slot,
  // even on success.
  void* slot = nullptr;
  const DeferredImport cases[] = {
      {L"ws2_32.dll", "NoSuchFunction", &slot},
      {L"no_such_library.dll", "socket", &slot},
  };
  for (const DeferredImport& import : cases) {
    EXPECT_EQ(nullptr, LookUpDeferredImport(import)) << import.function;
    EXPECT_EQ(nullptr, slot);
  }
}

}  // namespace
