// A container that places its children side by side, left to right. It is
// also the base of controls that build their own content (a page of a
// wizard), through DoInit and Add.
#ifndef TRELLUNE_TOOLKIT_HORIZONTAL_LAYOUT_UI_H_
#define TRELLUNE_TOOLKIT_HORIZONTAL_LAYOUT_UI_H_

#include "toolkit/container_ui.h"

class CHorizontalLayoutUI : public CContainerUI {
 public:
  std::wstring GetClass() const override;
  // Children side by side: fixed widths kept, the rest of the width shared
  // out; each child takes its fixed height or the full height.
  void SetPos(const RECT& pos) override;
};

#endif  // TRELLUNE_TOOLKIT_HORIZONTAL_LAYOUT_UI_H_
