/*
 * Checks how Windows version numbers, product types and processor architectures become the OS name
 * the report carries, both through the pure helpers and on the running machine. ClassifyOs maps a
 * version and product type to an OsKind, OsKindName names it, and FormatOsName appends the width.
 * GetOsName and GetNativeBits combine these for the live system through the record
 * CSystemVersion::Get() publishes. The last test starts many first callers at once and expects
 * them all to see one record.
 */
#include "report/system_version.h"

#include <windows.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace {

// Product types as VERSIONINFO's wProductType reports them; any value other than workstation marks
// a server edition in the cases below.
constexpr uint8_t kWorkstation = 1;
constexpr uint8_t kDomainController = 2;
constexpr uint8_t kServer = 3;

// Version boundaries: 5.1 is XP, any 5.x from 5.2 up is 2003 whatever the type, 6.x splits on
// workstation or not, 7 to 9 are unknown, 10 ignores type and minor, and anything above 10 is its
// own kind that still prints as "Unknow".
TEST(SystemVersionTest, ClassifiesReleases) {
  struct Case {
    uint32_t major, minor;
    uint8_t product;
    OsKind kind;
    const wchar_t* name;
  } const cases[] = {
      {0, 0, 0, kOsUnknown, L"Unknow"},              // every query failed
      {4, 0, kWorkstation, kOsUnknown, L"Unknow"},   // NT 4
      {5, 0, kWorkstation, kOsUnknown, L"Unknow"},   // 2000
      {5, 1, kWorkstation, kOsWinXp, L"window-xp"},
      {5, 2, kServer, kOsWin2003, L"window-2003"},
      {5, 2, kWorkstation, kOsWin2003, L"window-2003"},  // XP x64
      {5, 7, kWorkstation, kOsWin2003, L"window-2003"},
      {6, 0, kWorkstation, kOsWinVista, L"window-vista"},
      {6, 0, kServer, kOsWinServer2008, L"window-server-2008"},
      {6, 1, kWorkstation, kOsWin7, L"window-7"},
      {6, 1, kDomainController, kOsWinServer2008, L"window-server-2008"},
      {6, 2, kWorkstation, kOsWin8, L"window-8"},
      {6, 3, kWorkstation, kOsWin8, L"window-8"},            // 8.1
      {6, 3, kServer, kOsWinServer2008, L"window-server-2008"},  // 2012 R2
      {6, 9, kWorkstation, kOsWin8, L"window-8"},
      {7, 0, kWorkstation, kOsUnknown, L"Unknow"},
      {9, 9, kWorkstation, kOsUnknown, L"Unknow"},
      {10, 0, kWorkstation, kOsWin10, L"window-10"},  // 10 and 11
      {10, 0, kServer, kOsWin10, L"window-10"},       // Server 2019
      {10, 5, kDomainController, kOsWin10, L"window-10"},
      {11, 0, kWorkstation, kOsNewerThan10, L"Unknow"},
      {0xFFFFFFFF, 0, kWorkstation, kOsNewerThan10, L"Unknow"},
  };
  for (const Case& c : cases) {
    // Names the failing row, e.g. "6.1 type 2", since one test checks every case.
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " type "
                                    << static_cast<int>(c.product));
    const OsKind kind = ClassifyOs(c.major, c.minor, c.product);
    EXPECT_EQ(c.kind, kind);
    // Checks the name of the kind ClassifyOs returned, so a wrong kind fails both expectations.
    EXPECT_EQ(c.name, OsKindName(kind));
  }
}

// Only AMD64 and IA64 count as 64-bit; ARM64, written as its raw value 12, does not.
TEST(SystemVersionTest, OnlyAmd64AndIa64CountAs64Bit) {
  struct Case {
    uint16_t architecture;
    bool is64;
  } const cases[] = {
      {PROCESSOR_ARCHITECTURE_INTEL, false}, {PROCESSOR_ARCHITECTURE_AMD64, true},
      {PROCESSOR_ARCHITECTURE_IA64, true},   {12 /* ARM64 */, false},
      {PROCESSOR_ARCHITECTURE_ARM, false},   {PROCESSOR_ARCHITECTURE_UNKNOWN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.architecture);
    EXPECT_EQ(c.is64, IsArchitecture64(c.architecture));
  }
  EXPECT_EQ(L"window-10_64", FormatOsName(kOsWin10, true));
  EXPECT_EQ(L"window-7_32", FormatOsName(kOsWin7, false));
  EXPECT_EQ(L"Unknow_64", FormatOsName(kOsNewerThan10, true));
  // A kind outside the enum falls back to "Unknow", and the width suffix is still added.
  EXPECT_EQ(L"Unknow_32", FormatOsName(static_cast<OsKind>(42), false));
}

// The running system: whatever it is, the name and the width agree, and the
// width is the machine's (a 32-bit process on 64-bit Windows says 64).
TEST(SystemVersionTest, RunningSystemIsDescribedConsistently) {
  const std::wstring name = GetOsName();
  const int bits = GetNativeBits();
  // Any width other than 32 or 64 stops the test here, before the suffix checks.
  ASSERT_TRUE(bits == 32 || bits == 64);
  const std::wstring suffix = bits == 64 ? L"_64" : L"_32";
  ASSERT_GT(name.size(), suffix.size());
  EXPECT_EQ(suffix, name.substr(name.size() - suffix.size()));
  // The live name must be exactly the kind's name plus the suffix, with nothing else appended.
  EXPECT_EQ(OsKindName(CSystemVersion::Get()->kind()) + suffix, name);

  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  // Under WOW64 the process is 32-bit, but the width must still be the machine's 64.
  if (wow64) {
    EXPECT_EQ(64, bits);
  }
}

// Many threads asking first at once all see one published record.
TEST(SystemVersionTest, ConcurrentFirstUseSharesOneRecord) {
  constexpr int kThreads = 8;
  // Acts as a start barrier: each thread counts itself down and spins until every thread has
  // arrived, so all of them make their first call together.
  std::atomic<int> waiting{kThreads};
  std::vector<const CSystemVersion*> records(kThreads);
  std::vector<std::wstring> names(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      names[i] = GetOsName();
      records[i] = CSystemVersion::Get();
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 1; i < kThreads; ++i) {
    // Comparing pointers shows that one record was shared, not just that the records held equal
    // values.
    EXPECT_EQ(records[0], records[i]);
    EXPECT_EQ(names[0], names[i]);
  }
}

}  // namespace
