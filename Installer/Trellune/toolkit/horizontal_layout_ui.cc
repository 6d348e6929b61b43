/*
 * Lays out children side by side. SetPos builds one StackItem per child, has LayoutStack share the
 * inner width out into spans, and places each shown, non-floating child in its span. Vertically,
 * each child takes the inner height less its top and bottom padding, or its fixed height.
 */
#include "toolkit/horizontal_layout_ui.h"

#include "toolkit/stack_layout.h"

std::wstring CHorizontalLayoutUI::GetClass() const { return L"HorizontalLayout"; }

void CHorizontalLayoutUI::SetPos(const RECT& pos) {
  CControlUI::SetPos(pos);
  RECT inner = InnerRect();
  std::vector<toolkit::StackItem> stack;
  for (CControlUI* item : items_) {
    toolkit::StackItem entry;
    // Hidden and floating children still get an entry, marked not visible, so that spans[i] stays
    // matched to items_[i].
    entry.visible = item->IsVisible() && !item->IsFloat();
    entry.fixed = item->GetFixedWidth();
    entry.margin_before = item->GetPadding().left;
    entry.margin_after = item->GetPadding().right;
    stack.push_back(entry);
  }
  std::vector<toolkit::StackSpan> spans =
      toolkit::LayoutStack(inner.left, inner.right - inner.left, GetChildPadding(), stack);
  for (size_t i = 0; i < items_.size(); ++i) {
    CControlUI* item = items_[i];
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      PlaceFloat(item);
      continue;
    }
    const RECT pad = item->GetPadding();
    RECT place = {spans[i].begin, inner.top + pad.top, spans[i].end, inner.bottom - pad.bottom};
    // A fixed height is measured down from the top padding.
    if (item->GetFixedHeight() > 0) place.bottom = place.top + item->GetFixedHeight();
    item->SetPos(place);
  }
}
