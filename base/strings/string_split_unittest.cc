/*
 * Checks that SplitString keeps empty pieces at either end and between separators, returns nothing
 * for empty input, and trims only under TRIM_WHITESPACE.
 */
#include "base/strings/string_split.h"

#include <gtest/gtest.h>

namespace base {
namespace {

using Pieces = std::vector<std::string>;

TEST(StringSplitTest, SplitsAtEverySeparatorKeepingEmptyPieces) {
  EXPECT_EQ(Pieces(), SplitString("", '.', WhitespaceHandling::TRIM_WHITESPACE));
  EXPECT_EQ(Pieces({"1"}), SplitString("1", '.', WhitespaceHandling::TRIM_WHITESPACE));
  EXPECT_EQ(Pieces({"1", "2", "3"}), SplitString("1.2.3", '.', WhitespaceHandling::TRIM_WHITESPACE));
  EXPECT_EQ(Pieces({"1", ""}), SplitString("1.", '.', WhitespaceHandling::TRIM_WHITESPACE));
  // One separator always gives two pieces, and here both are empty.
  EXPECT_EQ(Pieces({"", ""}), SplitString(".", '.', WhitespaceHandling::TRIM_WHITESPACE));
  EXPECT_EQ(Pieces({"", "", "2"}), SplitString("..2", '.', WhitespaceHandling::TRIM_WHITESPACE));
}

TEST(StringSplitTest, TrimsOnlyWhenAsked) {
  EXPECT_EQ(Pieces({"1", "2"}), SplitString(" 1 .\t2\n", '.', WhitespaceHandling::TRIM_WHITESPACE));
  EXPECT_EQ(Pieces({" 1 ", "\t2\n"}), SplitString(" 1 .\t2\n", '.', WhitespaceHandling::KEEP_WHITESPACE));
  // All-space input is not empty, so it yields one piece that trimming leaves empty.
  EXPECT_EQ(Pieces({""}), SplitString("   ", '.', WhitespaceHandling::TRIM_WHITESPACE));
}

}  // namespace
}  // namespace base
