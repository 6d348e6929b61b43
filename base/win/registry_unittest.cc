/*
 * Exercises RegistryKey against a real key under HKEY_CURRENT_USER whose name ends in the process
 * id. The fixture deletes that tree before and after each test, so every test starts with no key.
 * SetRaw writes values with the plain registry calls rather than through RegistryKey, so a test
 * can store exact byte counts, including data without a terminator. The tests check which access
 * creates the key, how string values are cut and expanded, and that each failure leaves the output
 * string unchanged.
 */
#include "base/win/registry.h"

#include <gtest/gtest.h>

namespace base {
namespace win {
namespace {

// One key per test process: the test cases may run side by side.
class RegistryKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    key_path_ = L"Software\\PomerixBaseTest" + std::to_wstring(GetCurrentProcessId());
    // test_key_ points into key_path_, so key_path_ must not change while the test runs.
    test_key_ = key_path_.c_str();
    // Removes whatever an earlier run with the same process id left, so the first read-only Open
    // sees no key.
    RegDeleteTreeW(HKEY_CURRENT_USER, test_key_);
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, test_key_); }

  std::wstring key_path_;
  const wchar_t* test_key_ = nullptr;

  // A failing ASSERT here returns from SetRaw only, not from the test that called it.
  void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, test_key_, 0, nullptr, 0, KEY_SET_VALUE,
                                             nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes));
    RegCloseKey(key);
  }
};

TEST_F(RegistryKeyTest, ReadAccessNeverCreates) {
  RegistryKey key;
  // SetUp deleted the key, so read access gets the open error instead of a new key.
  EXPECT_EQ(ERROR_FILE_NOT_FOUND, key.Open(HKEY_CURRENT_USER, test_key_, KEY_QUERY_VALUE));
  EXPECT_FALSE(key.Valid());
  // Write access creates it.
  EXPECT_EQ(ERROR_SUCCESS, key.Open(HKEY_CURRENT_USER, test_key_, KEY_SET_VALUE | KEY_QUERY_VALUE));
  EXPECT_TRUE(key.Valid());
  // Succeeds because the write-access Open above created the key, while the first handle is still
  // open.
  RegistryKey again(HKEY_CURRENT_USER, test_key_, KEY_QUERY_VALUE);
  EXPECT_TRUE(again.Valid());
}

TEST_F(RegistryKeyTest, ReadsStringValues) {
  const wchar_t plain[] = L"1.2.3";
  // sizeof counts the terminating zero, so 12 bytes are stored.
  SetRaw(L"pv", REG_SZ, plain, sizeof(plain));
  // Stored without a terminating zero, and with an inner zero.
  const wchar_t unterminated[] = {L'4', L'.', L'5'};
  // Six bytes and no zero: StringFromData stops at the end of the data.
  SetRaw(L"bare", REG_SZ, unterminated, sizeof(unterminated));
  const wchar_t inner_zero[] = L"7.8\0tail";
  // sizeof covers "7.8", the inner zero, "tail" and the final zero; reading stops at the first
  // zero.
  SetRaw(L"cut", REG_SZ, inner_zero, sizeof(inner_zero));
  // Set in this process, which is where ReadValue does its expansion.
  SetEnvironmentVariableW(L"POMERIX_REG_TEST", L"9.0");
  const wchar_t expandable[] = L"v%POMERIX_REG_TEST%";
  SetRaw(L"exp", REG_EXPAND_SZ, expandable, sizeof(expandable));

  RegistryKey key(HKEY_CURRENT_USER, test_key_, KEY_QUERY_VALUE);
  ASSERT_TRUE(key.Valid());
  struct Case {
    const wchar_t* name;
    const wchar_t* expected;
  } cases[] = {{L"pv", L"1.2.3"}, {L"bare", L"4.5"}, {L"cut", L"7.8"}, {L"exp", L"v9.0"}};
  for (const Case& c : cases) {
    std::wstring value;
    EXPECT_EQ(ERROR_SUCCESS, key.ReadValue(c.name, &value)) << c.name;
    EXPECT_EQ(c.expected, value) << c.name;
  }
}

TEST_F(RegistryKeyTest, ReadFailures) {
  const DWORD number = 12;
  SetRaw(L"dword", REG_DWORD, &number, sizeof(number));
  std::wstring big(1500, L'x');
  // 1501 characters make 3002 bytes, past the 2048-byte query buffer, so the query itself fails.
  SetRaw(L"big", REG_SZ, big.c_str(), static_cast<DWORD>((big.size() + 1) * sizeof(wchar_t)));
  // Expands past 1024 characters although the stored text is short.
  std::wstring long_value(1100, L'y');
  SetEnvironmentVariableW(L"POMERIX_REG_LONG", long_value.c_str());
  const wchar_t expands_long[] = L"%POMERIX_REG_LONG%";
  SetRaw(L"longexp", REG_EXPAND_SZ, expands_long, sizeof(expands_long));

  RegistryKey key(HKEY_CURRENT_USER, test_key_, KEY_QUERY_VALUE);
  ASSERT_TRUE(key.Valid());
  struct Case {
    const wchar_t* name;
    LONG expected;
  } cases[] = {{L"dword", ERROR_CANTREAD},
               {L"big", ERROR_MORE_DATA},
               {L"longexp", ERROR_MORE_DATA},
               {L"absent", ERROR_FILE_NOT_FOUND}};
  for (const Case& c : cases) {
    // Seeded so that the check below shows ReadValue leaves the output alone on every failure.
    std::wstring value = L"untouched";
    EXPECT_EQ(c.expected, key.ReadValue(c.name, &value)) << c.name;
    EXPECT_EQ(L"untouched", value) << c.name;
  }
  RegistryKey closed;
  std::wstring value;
  // A default-constructed key holds no handle, so ReadValue stops before any query.
  EXPECT_EQ(ERROR_INVALID_HANDLE, closed.ReadValue(L"pv", &value));
}

}  // namespace
}  // namespace win
}  // namespace base
