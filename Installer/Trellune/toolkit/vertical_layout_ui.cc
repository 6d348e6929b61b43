/*
 * Lays children out from top to bottom. SetPos gathers each child's visibility, fixed height and
 * vertical padding into a StackItem and lets LayoutStack divide the inner height. It then places
 * each child in its span.
 */
#include "toolkit/vertical_layout_ui.h"

#include "toolkit/stack_layout.h"

std::wstring CVerticalLayoutUI::GetClass() const { return L"VerticalLayout"; }

void CVerticalLayoutUI::SetPos(const RECT& pos) {
  CControlUI::SetPos(pos);
  RECT inner = InnerRect();
  std::vector<toolkit::StackItem> stack;
  for (CControlUI* item : items_) {
    toolkit::StackItem entry;
    // Floating children still get an entry but take no room, so spans stays index-aligned with
    // items_. PlaceFloat positions them on their own.
    entry.visible = item->IsVisible() && !item->IsFloat();
    entry.fixed = item->GetFixedHeight();
    entry.margin_before = item->GetPadding().top;
    entry.margin_after = item->GetPadding().bottom;
    stack.push_back(entry);
  }
  std::vector<toolkit::StackSpan> spans =
      toolkit::LayoutStack(inner.top, inner.bottom - inner.top, GetChildPadding(), stack);
  for (size_t i = 0; i < items_.size(); ++i) {
    CControlUI* item = items_[i];
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      PlaceFloat(item);
      continue;
    }
    const RECT pad = item->GetPadding();
    RECT place = {inner.left + pad.left, spans[i].begin, inner.right - pad.right, spans[i].end};
    // The horizontal padding applies either way; a fixed width is measured from the padded left
    // edge.
    if (item->GetFixedWidth() > 0) place.right = place.left + item->GetFixedWidth();
    item->SetPos(place);
  }
}
