/*
 * Tests the conversions between wide and UTF-8 text. Valid text must round-trip in both directions
 * with a true result. Each lone surrogate or malformed UTF-8 sequence must give U+FFFD and a false
 * result, with the rest of the text still converted. WideToASCII is checked to keep only the low
 * byte of each character.
 */
#include "base/strings/utf_string_conversions.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(UTFStringConversionsTest, RoundTripsValidText) {
  // The characters take one to four bytes in UTF-8, and the last one needs a surrogate pair where
  // wchar_t is 16 bits, so every UTF-8 length and pair joining are exercised.
  const std::wstring wide = L"a\u00E9\u5378\u8F7D\U0001F600z";
  const std::string utf8 = "a\xC3\xA9\xE5\x8D\xB8\xE8\xBD\xBD\xF0\x9F\x98\x80z";
  std::string narrow;
  EXPECT_TRUE(WideToUTF8(wide, &narrow));
  EXPECT_EQ(utf8, narrow);
  std::wstring back;
  EXPECT_TRUE(UTF8ToWide(utf8, &back));
  EXPECT_EQ(wide, back);
}

TEST(UTFStringConversionsTest, LoneSurrogatesBecomeReplacement) {
  struct Case {
    std::wstring input;
    std::string expected;
  } cases[] = {
      {std::wstring(L"a") + wchar_t(0xD800) + L"b", "a\xEF\xBF\xBD" "b"},
      {std::wstring(L"a") + wchar_t(0xDC00), "a\xEF\xBF\xBD"},
      {std::wstring(1, wchar_t(0xD83D)), "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    std::string out;
    // The result is false, yet the output is still filled, so both are checked for every case.
    EXPECT_FALSE(WideToUTF8(c.input, &out));
    EXPECT_EQ(c.expected, out);
  }
}

TEST(UTFStringConversionsTest, InvalidUTF8BecomesReplacement) {
  const std::wstring r(1, wchar_t(0xFFFD));
  struct Case {
    std::string input;
    // Malformed complete sequences give one replacement per byte (two for the overlong pair, four
    // above U+10FFFF), while a truncated sequence gives a single one and the next byte converts
    // normally.
    std::wstring expected;
  } cases[] = {
      {"a\xFF" "b", L"a" + r + L"b"},
      {"\xC0\xAF", r + r},                        // overlong "/"
      {"\xE0\x80\xAF", r + r + r},                // overlong, three bytes
      {"\xED\xA0\x80", r + r + r},                // encoded surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},        // above U+10FFFF
      {"\xE5\x8D", r},                            // cut short: one replacement
      {"\xE5\x8D" "x", r + L"x"},
      {"\x80", r},                                // stray continuation byte
  };
  for (const Case& c : cases) {
    std::wstring out;
    // Streaming the narrow input into the failure message identifies which case failed.
    EXPECT_FALSE(UTF8ToWide(c.input, &out)) << c.input;
    EXPECT_EQ(c.expected, out) << c.input;
  }
}

TEST(UTFStringConversionsTest, WideToASCIIKeepsLowByte) {
  // Pure ASCII passes through unchanged.
  EXPECT_EQ("1.2.3", WideToASCII(L"1.2.3"));
  // Not ASCII: the low byte survives, which is why callers check first.
  EXPECT_EQ("1", WideToASCII(L"\u0131"));
}

}  // namespace
}  // namespace base
