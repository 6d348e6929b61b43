/*
 * Checks that SetVariable writes UTF-8 text as the matching wide characters, leaves a variable
 * defined when its value is empty, and reports failure for an empty name.
 */
#include "base/environment.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(ProcessEnvironmentTest, SetsUtf8ValueAsWideText) {
  ProcessEnvironment environment;
  ASSERT_TRUE(environment.SetVariable("POMERIX_ENV_TEST", "1.2-\xE5\x8D\xB8"));
  wchar_t value[64];
  DWORD length = GetEnvironmentVariableW(L"POMERIX_ENV_TEST", value, 64);
  EXPECT_EQ(std::wstring(L"1.2-\u5378"), std::wstring(value, length));
}

TEST(ProcessEnvironmentTest, EmptyValueKeepsVariableDefined) {
  SetEnvironmentVariableW(L"POMERIX_ENV_EMPTY", L"was set");
  ProcessEnvironment environment;
  ASSERT_TRUE(environment.SetVariable("POMERIX_ENV_EMPTY", ""));
  wchar_t value[8];
  // GetEnvironmentVariableW returns 0 both for an empty value and for a missing variable, so the
  // last error, cleared here, tells the two apart.
  SetLastError(ERROR_SUCCESS);
  DWORD length = GetEnvironmentVariableW(L"POMERIX_ENV_EMPTY", value, 8);
  EXPECT_EQ(0u, length);
  // A removed variable would report ERROR_ENVVAR_NOT_FOUND.
  EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), GetLastError());
}

TEST(ProcessEnvironmentTest, RejectedNameFails) {
  ProcessEnvironment environment;
  EXPECT_FALSE(environment.SetVariable("", "x"));
}

}  // namespace
}  // namespace base
