// A container that shows one of its children at a time, over its whole
// inner area; the others are hidden.
#ifndef TRELLUNE_TOOLKIT_TAB_LAYOUT_UI_H_
#define TRELLUNE_TOOLKIT_TAB_LAYOUT_UI_H_

#include "toolkit/container_ui.h"

class CTabLayoutUI : public CContainerUI {
 public:
  std::wstring GetClass() const override;

  // A child added to an empty tab is shown; later ones start hidden.
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;

  // The index of the child shown, or -1 when the tab is empty.
  int GetCurSel() const { return cur_sel_; }
  // Shows child |index| and hides the others. Returns false, changing
  // nothing, for an index outside the children. When the shown child
  // changes, a window-joined tab sends "tabselect" with wParam = the new
  // index and lParam = the old one.
  bool SelectItem(int index);

  bool SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoInit() override;

 private:
  void ShowOnly(int index);

  int cur_sel_ = -1;
  int initial_sel_ = 0;  // "selectedid", applied once the children are in
};

#endif  // TRELLUNE_TOOLKIT_TAB_LAYOUT_UI_H_
