// The companion check against the running program, which here is this test
// program: its copy passes and is held unchangeable, anything else fails.
#include "engine/companion_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/process_launch.h"
#include "engine/testing/removal_test_support.h"
#include "engine/testing/test_support.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ScopedTempFolder;
using testing_support::WriteFileBytes;

class CompanionCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.valid());
    own_bytes_ = ReadFileBytes(GetModulePath());
    ASSERT_FALSE(own_bytes_.empty());
  }
  std::wstring Path(const wchar_t* name) const { return folder_.path() + L"\\" + name; }

  ScopedTempFolder folder_{L"companion check"};
  std::string own_bytes_;
};

// A byte copy passes, and while the check holds it nobody can write, rename
// or delete it; once let go, it can be.
TEST_F(CompanionCopyTest, ByteCopyPassesAndIsHeldUnchangeable) {
  const std::wstring companion = Path(L"Ambrisel.exe");
  ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), companion.c_str(), FALSE));
  const std::wstring moved = Path(L"moved.exe");
  {
    CompanionCopy copy;
    ASSERT_EQ(CompanionCheck::kCopy, copy.Open(companion));
    HANDLE writer = CreateFileW(companion.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    if (writer != INVALID_HANDLE_VALUE)
      CloseHandle(writer);
    EXPECT_FALSE(MoveFileW(companion.c_str(), moved.c_str()));
    EXPECT_FALSE(DeleteFileW(companion.c_str()));
  }
  EXPECT_TRUE(MoveFileW(companion.c_str(), moved.c_str()));
}

// Everything that is not a plain byte copy at the path asked for fails, and
// nothing stays held.
TEST_F(CompanionCopyTest, AnythingElseFails) {
  std::string changed = own_bytes_;
  changed[changed.size() / 2] ^= 0x01;
  ASSERT_TRUE(WriteFileBytes(Path(L"changed.exe"), changed));
  ASSERT_TRUE(WriteFileBytes(Path(L"short.exe"), own_bytes_.substr(0, own_bytes_.size() - 1)));
  ASSERT_TRUE(CreateDirectoryW(Path(L"folder.exe").c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(GetModulePath().c_str(), Path(L"real.exe").c_str(), FALSE));
  const bool linked = removal_testing::MakeUnixSymlink(removal_testing::UnixPathOf(Path(L"real.exe")),
                                                       Path(L"link.exe"));

  const struct {
    const wchar_t* name;
    CompanionCheck expected;
  } cases[] = {
      {L"missing.exe", CompanionCheck::kMissing},
      {L"changed.exe", CompanionCheck::kNotACopy},
      {L"short.exe", CompanionCheck::kNotACopy},
      {L"folder.exe", CompanionCheck::kNotAPlainFile},
      {L"link.exe", CompanionCheck::kNotAPlainFile},
  };
  for (const auto& c : cases) {
    if (!linked && std::wstring(c.name) == L"link.exe")
      continue;  // not under Wine: no Unix link to make
    CompanionCopy copy;
    EXPECT_EQ(c.expected, copy.Open(Path(c.name))) << c.name;
    // Not held: it can be renamed at once.
    if (c.expected != CompanionCheck::kMissing) {
      EXPECT_TRUE(MoveFileW(Path(c.name).c_str(), (Path(c.name) + L".aside").c_str())) << c.name;
    }
  }
  if (linked)
    removal_testing::RemoveUnixLink(Path(L"link.exe.aside"));
}

}  // namespace
