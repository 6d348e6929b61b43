/*
 * Table tests for StringToUint at and past the 32-bit limit and with signs, spaces or hex, and for
 * NumberToString at zero, negatives and INT64_MIN.
 */
#include "base/strings/string_number_conversions.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(StringNumberConversionsTest, StringToUint) {
  struct Case {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"0", true, 0},         {"65535", true, 65535},   {"007", true, 7},
      {"4294967295", true, 4294967295u},                {"4294967296", false, 0},
      {"99999999999999999999", false, 0},              {"", false, 0},
      {"+1", false, 0},       {"-1", false, 0},         {" 1", false, 0},
      {"1 ", false, 0},       {"1a", false, 0},         {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    // The sentinel 12345 must survive every failing case, since output is written only on success.
    uint32_t value = 12345;
    EXPECT_EQ(c.ok, StringToUint(c.text, &value)) << c.text;
    EXPECT_EQ(c.ok ? c.value : 12345u, value) << c.text;
  }
}

TEST(StringNumberConversionsTest, NumberToString) {
  EXPECT_EQ("0", NumberToString(0));
  EXPECT_EQ("87", NumberToString(87));
  EXPECT_EQ("-42", NumberToString(-42));
  EXPECT_EQ("-9223372036854775808", NumberToString(INT64_MIN));
  // A value past INT32_MAX is printed whole because NumberToString takes int64_t.
  EXPECT_EQ("4294967295", NumberToString(4294967295ll));
}

}  // namespace
}  // namespace base
