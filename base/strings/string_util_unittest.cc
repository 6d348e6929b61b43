/*
 * Table tests for the wide and 8-bit trims, ASCII lowercasing, and StartsWith in both case modes.
 */
#include "base/strings/string_util.h"

#include <gtest/gtest.h>

namespace base {
namespace {

// Covers every member of the wide white-space set at one end or the other. Zero-width characters
// outside the set stop the trim.
TEST(StringUtilTest, TrimWhitespaceWide) {
  struct Case {
    std::wstring input;
    std::wstring expected;
  } cases[] = {
      {L"", L""},
      {L" \t\r\n\v\f", L""},
      {L"  a b  ", L"a b"},
      // The wide set beyond ASCII, at both ends.
      {L"\u00A0\u3000x\u2028\u205F", L"x"},
      {L"\u0085\u1680\u180E\u2000\u200A\u200Cy\u2029\u202F", L"y"},
      // U+200B (zero width space) and U+200D are not in the set.
      {L"\u200Bz\u200D", L"\u200Bz\u200D"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, TrimWhitespace(c.input)) << c.input.size();
}

TEST(StringUtilTest, TrimWhitespaceASCIIKeepsNonAsciiSpace) {
  EXPECT_EQ("a b", TrimWhitespaceASCII(" \t a b\r\n"));
  // 0xA0 is white space only in the wide set, so the 8-bit trim keeps it and removes just the
  // trailing space.
  EXPECT_EQ("\xA0x", TrimWhitespaceASCII("\xA0x "));
  EXPECT_EQ("", TrimWhitespaceASCII("  "));
}

TEST(StringUtilTest, ToLowerASCIIChangesOnlyAsciiLetters) {
  EXPECT_EQ("recover-version=1.2", ToLowerASCII("Recover-VERSION=1.2"));
  // '@', '[', '`' and '{' sit just outside A-Z and a-z, and 0xC4 is outside ASCII, so all come
  // back unchanged.
  EXPECT_EQ("\xC4@[`{", ToLowerASCII("\xC4@[`{"));
}

// A prefix longer than the text fails before any comparison, and an empty prefix matches even in
// SENSITIVE mode.
TEST(StringUtilTest, StartsWith) {
  struct Case {
    std::wstring text, prefix;
    CompareCase compare;
    bool expected;
  } cases[] = {
      {L"C:\\Program Files\\Pomerix", L"C:\\Program Files", CompareCase::SENSITIVE, true},
      {L"c:\\PROGRAM FILES\\Pomerix", L"C:\\Program Files", CompareCase::SENSITIVE, false},
      {L"c:\\PROGRAM FILES\\Pomerix", L"C:\\Program Files", CompareCase::INSENSITIVE_ASCII_AND_WIDE, true},
      {L"C:\\Program", L"C:\\Program Files", CompareCase::INSENSITIVE_ASCII_AND_WIDE, false},
      {L"C:\\Users\\x", L"C:\\Program Files", CompareCase::INSENSITIVE_ASCII_AND_WIDE, false},
      {L"anything", L"", CompareCase::SENSITIVE, true},
      {L"", L"a", CompareCase::INSENSITIVE_ASCII_AND_WIDE, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, StartsWith(c.text, c.prefix, c.compare)) << c.text;
}

}  // namespace
}  // namespace base
