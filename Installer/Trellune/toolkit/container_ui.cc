/*
 * Keeps an owned list of child controls and does the work every container shares: adding, removing
 * (which deletes), joining children to the window's manager, laying out, hit-testing and painting.
 * The order of items_ is both paint order and hit order, so later children paint over earlier ones
 * and are found first. SetPos lays each visible child over the inner area, less its padding, with
 * fixed sizes taken from the top-left; floating children are placed by PlaceFloat from the
 * container's corner instead.
 */
#include "toolkit/container_ui.h"

#include <algorithm>

#include "toolkit/attribute_parser.h"
#include "toolkit/render_engine.h"

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // The list is emptied before any child is deleted, so while children are destroyed the container
  // already lists none.
  std::vector<CControlUI*> items;
  items.swap(items_);
  for (CControlUI* item : items) delete item;
}

std::wstring CContainerUI::GetClass() const { return L"Container"; }

CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
  return items_[index];
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
  auto found = std::find(items_.begin(), items_.end(), control);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

int CContainerUI::GetCount() const { return static_cast<int>(items_.size()); }

bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CContainerUI::AddAt(CControlUI* control, int index) {
  if (control == nullptr) return false;
  // An out-of-range index, including -1, appends: with 3 children, AddAt(c, 7) inserts at 3.
  if (index < 0 || index > GetCount()) index = GetCount();
  items_.insert(items_.begin() + index, control);
  // Without a manager the child only learns its parent; it is initialised later, when the
  // container itself joins a window and passes init down.
  if (manager_ != nullptr) {
    control->SetManager(manager_, this, true);
  } else {
    control->SetManager(nullptr, this, false);
  }
  NeedUpdate();
  return true;
}

bool CContainerUI::Remove(CControlUI* control) {
  auto found = std::find(items_.begin(), items_.end(), control);
  if (found == items_.end()) return false;
  items_.erase(found);
  // The pointer is gone after a true return. A control that is not a child is left alone and gives
  // false.
  delete control;
  NeedUpdate();
  return true;
}

void CContainerUI::RemoveAll() {
  std::vector<CControlUI*> items;
  items.swap(items_);
  for (CControlUI* item : items) delete item;
  NeedUpdate();
}

void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Children first, so that a container's DoInit finds its subtree in place.
  for (CControlUI* item : items_) item->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

RECT CContainerUI::InnerRect() const {
  const RECT inset = GetInset();
  RECT inner = {pos_.left + inset.left, pos_.top + inset.top, pos_.right - inset.right,
                pos_.bottom - inset.bottom};
  // An inset wider than the control gives an empty area rather than an inverted one: width 10 with
  // insets of 8 and 8 leaves right equal to left.
  if (inner.right < inner.left) inner.right = inner.left;
  if (inner.bottom < inner.top) inner.bottom = inner.top;
  return inner;
}

void CContainerUI::PlaceFloat(CControlUI* child) {
  // The float position is measured from the container's top-left corner, so the inset does not
  // apply to it.
  const RECT at = child->GetFloatPos();
  child->SetPos(RECT{pos_.left + at.left, pos_.top + at.top, pos_.left + at.right,
                     pos_.top + at.bottom});
}

void CContainerUI::SetPos(const RECT& pos) {
  CControlUI::SetPos(pos);
  RECT inner = InnerRect();
  for (CControlUI* item : items_) {
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      PlaceFloat(item);
      continue;
    }
    const RECT pad = item->GetPadding();
    // Padding shrinks each side; a fixed size then replaces right or bottom only, so with inner
    // left 0, pad left 4 and fixed width 50 the child spans 4 to 54.
    RECT place = {inner.left + pad.left, inner.top + pad.top, inner.right - pad.right,
                  inner.bottom - pad.bottom};
    if (item->GetFixedWidth() > 0) place.right = place.left + item->GetFixedWidth();
    if (item->GetFixedHeight() > 0) place.bottom = place.top + item->GetFixedHeight();
    item->SetPos(place);
  }
}

CControlUI* CContainerUI::FindControlAt(POINT pt) {
  // A point outside the container reaches none of its children, even one that lies outside it.
  if (!IsVisible() || !PtInRect(&pos_, pt)) return nullptr;
  // Later children paint over earlier ones, so they are hit first.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    if (CControlUI* hit = (*it)->FindControlAt(pt)) return hit;
  }
  // If no child is hit, the container answers only when it takes mouse input.
  return mouse_enabled_ ? this : nullptr;
}

void CContainerUI::DoPaint(Gdiplus::Graphics& g, const RECT& paint) {
  RECT overlap;
  // Nothing is painted when the dirty area misses the control; the overlap then bounds the
  // children.
  if (!IntersectRect(&overlap, &paint, &pos_)) return;
  PaintBkColor(g);
  PaintBkImage(g);
  PaintStatusImage(g);
  PaintText(g);
  {
    // Children are clipped to the repainted part of the container; the border is painted after the
    // clip ends, over the children.
    CRenderEngine::ScopedClip clip(g, overlap);
    for (CControlUI* item : items_) {
      if (item->IsVisible()) item->DoPaint(g, overlap);
    }
  }
  PaintBorder(g);
}

bool CContainerUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  static const toolkit::AttributeEntry<CContainerUI> kTable[] = {
      {L"inset", [](CContainerUI* c, const std::wstring& v) { toolkit::ParseRect(v, &c->inset_); }},
      {L"childpadding",
       [](CContainerUI* c, const std::wstring& v) { toolkit::ParseInt(v, &c->child_padding_); }},
  };
  // Names in the table are tried first; any other goes to CControlUI.
  return toolkit::ApplyFromTable(kTable, this, name, value) || CControlUI::SetAttribute(name, value);
}
