/*
 * Tests the attribute parsers and the LayoutStack function with case tables. Each case pairs an
 * input with its expected result, and failures report the input. Colour cases start from a
 * sentinel value to show that a rejected colour leaves the output untouched. Item builds
 * StackItems fluently for the layout cases.
 */
#include "toolkit/attribute_parser.h"

#include <gtest/gtest.h>

#include "toolkit/stack_layout.h"

namespace {

using namespace toolkit;

TEST(AttributeParser, Colors) {
  struct Case {
    const wchar_t* text;
    bool ok;
    uint32_t argb;
  } cases[] = {
      {L"#FF102030", true, 0xFF102030u}, {L"#102030", true, 0xFF102030u},
      {L"0x80FFFFFF", true, 0x80FFFFFFu}, {L" #00000000 ", true, 0},
      {L"#12345", false, 0},             {L"#GG102030", false, 0},
      {L"red", false, 0},                {L"", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(c.ok, ParseColor(c.text, &value)) << c.text;
    // The sentinel must survive every rejected input.
    EXPECT_EQ(c.ok ? c.argb : 0xDEADBEEF, value) << c.text;
  }
}

TEST(AttributeParser, NumbersRectsAndSizes) {
  int n = 0;
  EXPECT_TRUE(ParseInt(L"-42", &n));
  EXPECT_EQ(-42, n);
  EXPECT_FALSE(ParseInt(L"4x", &n));
  // Eleven digits overflow a 32-bit int and are rejected.
  EXPECT_FALSE(ParseInt(L"99999999999", &n));
  RECT r = {};
  EXPECT_TRUE(ParseRect(L"1, 2,3 ,-4", &r));
  EXPECT_EQ(1, r.left);
  EXPECT_EQ(-4, r.bottom);
  EXPECT_FALSE(ParseRect(L"1,2,3", &r));
  EXPECT_FALSE(ParseRect(L"1,2,3,4,5", &r));
  SIZE s = {};
  EXPECT_TRUE(ParseSize(L"560,380", &s));
  EXPECT_EQ(380, s.cy);
  EXPECT_TRUE(ParseBool(L"true"));
  EXPECT_FALSE(ParseBool(L"yes"));
}

TEST(AttributeParser, AttributeListsAndImages) {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  EXPECT_TRUE(ParseAttributeList(L"a=\"1\" b = 'x y' c=\"\"", &pairs));
  ASSERT_EQ(3u, pairs.size());
  EXPECT_EQ(L"x y", pairs[1].second);
  pairs.clear();
  EXPECT_FALSE(ParseAttributeList(L"a=\"1\" b=\"open", &pairs));
  // The pair read before the unterminated quote stays in |pairs|.
  EXPECT_EQ(1u, pairs.size());

  ImageSpec spec;
  EXPECT_TRUE(ParseImageSpec(L"btn.png", &spec));
  EXPECT_EQ(L"btn.png", spec.file);
  EXPECT_FALSE(spec.has_source);
  EXPECT_TRUE(ParseImageSpec(L"file='b.png' source='60,0,120,40' corner='6,6,6,6'", &spec));
  EXPECT_TRUE(spec.has_source);
  EXPECT_EQ(120, spec.source.right);
  EXPECT_EQ(6, spec.corner.bottom);
  EXPECT_FALSE(ParseImageSpec(L"source='0,0,1,1'", &spec));
  // A dest with two numbers fails ParseRect, so the whole spec fails.
  EXPECT_FALSE(ParseImageSpec(L"file='b.png' dest='1,2'", &spec));
}

// A StackItem by name: Item() stretches; Fixed, Margins and Hidden change it.
struct Item {
  Item& Fixed(int size) {
    item.fixed = size;
    return *this;
  }
  Item& Margins(int before, int after) {
    item.margin_before = before;
    item.margin_after = after;
    return *this;
  }
  Item& Hidden() {
    item.visible = false;
    return *this;
  }
  // This conversion lets Item() appear directly in a StackItem vector initializer.
  operator StackItem() const { return item; }
  StackItem item;
};

TEST(StackLayout, SharesWhatFixedItemsLeave) {
  struct Case {
    int length;
    std::vector<StackItem> items;
    std::vector<std::pair<int, int>> spans;
    int gap = 0;
  } cases[] = {
      // Two stretching items split 100 evenly.
      {100, {Item(), Item()}, {{0, 50}, {50, 100}}},
      // A fixed item keeps its size; the remainder goes to the last stretcher.
      {101, {Item().Fixed(10), Item(), Item()}, {{0, 10}, {10, 55}, {55, 101}}},
      // Gaps and margins are taken before sharing.
      {100, {Item().Margins(2, 2), Item().Fixed(20)}, {{2, 74}, {80, 100}}, /*gap=*/4},
      // A hidden item takes nothing and no gap.
      {100, {Item().Fixed(30), Item().Hidden(), Item()}, {{0, 30}, {30, 30}, {40, 100}},
       /*gap=*/10},
      // Too little room: stretchers get nothing, fixed items keep their size.
      {10, {Item().Fixed(30), Item()}, {{0, 30}, {30, 30}}},
  };
  // Worked example for the margins case: 100 minus gap 4, margins 2 and 2, and fixed 20 leaves 72.
  // The first item spans 2 to 74; after its margin and the gap, the fixed item spans 80 to 100. In
  // the fixed-10 case, 91 splits as 45 and 46, the last stretcher taking the remainder.
  for (const Case& c : cases) {
    std::vector<StackSpan> spans = LayoutStack(0, c.length, c.gap, c.items);
    ASSERT_EQ(c.spans.size(), spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
      EXPECT_EQ(c.spans[i].first, spans[i].begin) << c.length << " item " << i;
      EXPECT_EQ(c.spans[i].second, spans[i].end) << c.length << " item " << i;
    }
  }
}

}  // namespace
