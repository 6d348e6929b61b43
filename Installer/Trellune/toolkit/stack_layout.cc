/*
 * Lays items out along one axis in two passes. The first pass totals the fixed lengths, margins
 * and gaps of the visible items and counts the stretching ones. The second pass walks the items in
 * order and advances a cursor to hand out their spans.
 */
#include "toolkit/stack_layout.h"

namespace toolkit {

std::vector<StackSpan> LayoutStack(int start, int length, int gap,
                                   const std::vector<StackItem>& items) {
  int fixed_total = 0;
  int stretch_count = 0;
  int visible_count = 0;
  for (const StackItem& item : items) {
    if (!item.visible) continue;
    ++visible_count;
    fixed_total += item.fixed + item.margin_before + item.margin_after;
    if (item.fixed <= 0) ++stretch_count;
  }
  if (visible_count > 1) fixed_total += gap * (visible_count - 1);
  int remaining = length - fixed_total;
  if (remaining < 0) remaining = 0;
  // With 10 left over 3 stretching items, share is 3 and leftover is 1, so their lengths are 3, 3
  // and 4.
  int share = stretch_count > 0 ? remaining / stretch_count : 0;
  int leftover = stretch_count > 0 ? remaining - share * stretch_count : 0;

  std::vector<StackSpan> spans;
  spans.reserve(items.size());
  int cursor = start;
  int stretched_seen = 0;
  bool first_visible = true;
  for (const StackItem& item : items) {
    if (!item.visible) {
      // A hidden item takes no gap and leaves the cursor where it is.
      spans.push_back(StackSpan{cursor, cursor});
      continue;
    }
    if (!first_visible) cursor += gap;
    first_visible = false;
    cursor += item.margin_before;
    int size = item.fixed;
    if (size <= 0) {
      ++stretched_seen;
      size = share + (stretched_seen == stretch_count ? leftover : 0);
    }
    spans.push_back(StackSpan{cursor, cursor + size});
    cursor += size + item.margin_after;
  }
  return spans;
}

}  // namespace toolkit
