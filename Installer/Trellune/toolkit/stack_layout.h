// The arithmetic of horizontal and vertical layouts, kept apart from controls
// and windows: how a length is shared out among items placed one after the
// other along an axis.
#ifndef TRELLUNE_TOOLKIT_STACK_LAYOUT_H_
#define TRELLUNE_TOOLKIT_STACK_LAYOUT_H_

#include <vector>

namespace toolkit {

// One item along the axis: a fixed length (0 means "share what is left"),
// margins before and after it, and whether it takes part at all.
struct StackItem {
  int fixed = 0;
  int margin_before = 0;
  int margin_after = 0;
  bool visible = true;
};

// Where one item ends up: [begin, end) along the axis. Hidden items get an
// empty span at the position they would have started.
struct StackSpan {
  int begin = 0;
  int end = 0;
};

// Places |items| from |start| over |length| with |gap| between visible items.
// Fixed items keep their length; the remaining length is split evenly among
// the others (the last of them takes the remainder of the division); a
// negative remainder counts as 0. Returns one span per item, in order.
std::vector<StackSpan> LayoutStack(int start, int length, int gap,
                                   const std::vector<StackItem>& items);

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_STACK_LAYOUT_H_
