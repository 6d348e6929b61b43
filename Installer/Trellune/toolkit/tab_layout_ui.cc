/*
 * Shows at most one child at a time: cur_sel_ holds the shown child's index and ShowOnly makes
 * that child visible and hides the rest. Adding and removing children shift cur_sel_ so that the
 * same child stays shown where it can. SelectItem switches pages and notifies the window. DoInit
 * applies the "selectedid" attribute once the children are in.
 */
#include "toolkit/tab_layout_ui.h"

#include "toolkit/attribute_parser.h"
#include "toolkit/paint_manager_ui.h"

std::wstring CTabLayoutUI::GetClass() const { return L"TabLayout"; }

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  // The index is read after the insert, so it is where the child actually landed. With child 0
  // shown, an insert at 0 moves the shown child to index 1.
  int at = GetItemIndex(control);
  if (cur_sel_ < 0) {
    cur_sel_ = at;
  } else if (at <= cur_sel_) {
    ++cur_sel_;  // the shown child moved one place on
  }
  ShowOnly(cur_sel_);
  return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
  int at = GetItemIndex(control);
  if (!CContainerUI::Remove(control)) return false;
  if (GetCount() == 0) {
    cur_sel_ = -1;
  } else if (at < cur_sel_ || cur_sel_ >= GetCount()) {
    cur_sel_ = cur_sel_ > 0 ? cur_sel_ - 1 : 0;
  }
  ShowOnly(cur_sel_);
  return true;
}

void CTabLayoutUI::ShowOnly(int index) {
  for (int i = 0; i < GetCount(); ++i) items_[i]->SetInternVisible(i == index);
}

bool CTabLayoutUI::SelectItem(int index) {
  if (index < 0 || index >= GetCount()) return false;
  if (index == cur_sel_) return true;
  int old = cur_sel_;
  cur_sel_ = index;
  ShowOnly(index);
  NeedUpdate();
  if (manager_ != nullptr) {
    // A focused control on the page that went away must not keep the keys.
    CControlUI* page = manager_->GetFocus();
    while (page != nullptr && page->GetParent() != this) page = page->GetParent();
    // The loop climbs from the focused control to the tab's direct child that holds it. Focus is
    // cleared only when that page is not the new one; focus outside this tab is left alone.
    if (page != nullptr && page != items_[index]) manager_->SetFocus(nullptr);
    manager_->SendNotify(this, L"tabselect", static_cast<WPARAM>(index), static_cast<LPARAM>(old));
  }
  return true;
}

void CTabLayoutUI::DoInit() {
  // Zero is skipped because the first child added is already shown. An out-of-range value is
  // ignored.
  if (initial_sel_ > 0 && initial_sel_ < GetCount()) {
    cur_sel_ = initial_sel_;
    ShowOnly(cur_sel_);
  }
}

bool CTabLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  static const toolkit::AttributeEntry<CTabLayoutUI> kTable[] = {
      {L"selectedid",
       [](CTabLayoutUI* c, const std::wstring& v) { toolkit::ParseInt(v, &c->initial_sel_); }},
  };
  return toolkit::ApplyFromTable(kTable, this, name, value) || CContainerUI::SetAttribute(name, value);
}
