/*
 * Checks DecimalText on zero, values of one to three digits, negatives, and both ends of the int
 * and long long ranges, each against its expected text.
 */
#include "engine/util/decimal_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(DecimalTextTest, WritesEveryRange) {
  const struct {
    long long value;
    const wchar_t* text;
  } cases[] = {
      {0, L"0"},
      {7, L"7"},
      {40, L"40"},
      {100, L"100"},
      {-1, L"-1"},
      {-305, L"-305"},
      {INT_MAX, L"2147483647"},
      {INT_MIN, L"-2147483648"},
      {LLONG_MAX, L"9223372036854775807"},
      {LLONG_MIN, L"-9223372036854775808"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, DecimalText(c.value)) << c.value;
}

}  // namespace
