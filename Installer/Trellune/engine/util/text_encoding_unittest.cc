#include "engine/util/text_encoding.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(TextEncodingTest, Utf8BothWays) {
  const struct {
    const char* name;
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {"empty", L"", ""},
      {"ascii", L"Pomerix 2.0.7.1651", "Pomerix 2.0.7.1651"},
      {"cjk", L"\u5378\u8f7d\u5411\u5bfc", "\xE5\x8D\xB8\xE8\xBD\xBD\xE5\x90\x91\xE5\xAF\xBC"},
      // Outside the basic plane: a surrogate pair, four bytes.
      {"pair", L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      // The whole text, not up to its first zero.
      {"zero", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.utf8, WideToUtf8(c.wide)) << c.name;
    EXPECT_EQ(c.wide, Utf8ToWide(c.utf8)) << c.name;
  }
}

TEST(TextEncodingTest, InvalidTextBecomesTheReplacementCharacter) {
  EXPECT_EQ(L"a\uFFFDb", Utf8ToWide("a\xFF" "b"));
  EXPECT_EQ(L"\uFFFD", Utf8ToWide("\xE5\x8D"));  // cut short
  EXPECT_EQ("a\xEF\xBF\xBD" "b", WideToUtf8(L"a\xD800" L"b"));  // lone surrogate
}

TEST(TextEncodingTest, WideToAnsiUsesTheAnsiCodePage) {
  EXPECT_EQ("2.0.7.1651", WideToAnsi(L"2.0.7.1651"));
  EXPECT_EQ("", WideToAnsi(L""));
  EXPECT_EQ(L"", AnsiToWide(""));
  // A character outside ASCII that the code page holds: its bytes in that
  // code page, which UTF-8 (or any other page) would write differently.
  const struct {
    UINT code_page;
    const wchar_t* text;
    const char* bytes;
  } cases[] = {
      {936, L"\u4f60.exe", "\xC4\xE3.exe"},  // Chinese (Simplified)
      {1252, L"\u00e9.exe", "\xE9.exe"},      // Western European
  };
  bool known = false;
  for (const auto& c : cases) {
    if (c.code_page != GetACP())
      continue;
    known = true;
    EXPECT_EQ(c.bytes, WideToAnsi(c.text));
    EXPECT_EQ(c.text, AnsiToWide(c.bytes));
  }
  EXPECT_TRUE(known) << "no character chosen for code page " << GetACP();
  // Thai is in neither page: the page's default character stands for it.
  EXPECT_EQ("?.exe", WideToAnsi(L"\u0e01.exe"));
}

}  // namespace
