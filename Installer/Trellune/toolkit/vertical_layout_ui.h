// A container that stacks its children from top to bottom.
#ifndef TRELLUNE_TOOLKIT_VERTICAL_LAYOUT_UI_H_
#define TRELLUNE_TOOLKIT_VERTICAL_LAYOUT_UI_H_

#include "toolkit/container_ui.h"

class CVerticalLayoutUI : public CContainerUI {
 public:
  std::wstring GetClass() const override;
  // Children one below the other: fixed heights kept, the rest of the
  // height shared out; each child takes its fixed width or the full width.
  void SetPos(const RECT& pos) override;
};

#endif  // TRELLUNE_TOOLKIT_VERTICAL_LAYOUT_UI_H_
