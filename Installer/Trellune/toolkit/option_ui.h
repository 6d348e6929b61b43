// A button with a selected state that each activation toggles; it reports
// every change of the state with "selectchanged".
#ifndef TRELLUNE_TOOLKIT_OPTION_UI_H_
#define TRELLUNE_TOOLKIT_OPTION_UI_H_

#include "toolkit/button_ui.h"

class COptionUI : public CButtonUI {
 public:
  std::wstring GetClass() const override;

  bool IsSelected() const { return selected_; }
  // Sets the state; when it changes and the control is in a window,
  // "selectchanged" is sent (wParam 1 for selected, 0 for not).
  void Selected(bool selected);

  // Sends "click", then toggles the state. False when hidden or disabled.
  bool Activate() override;
  bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

 protected:
  void PaintBkColor(Gdiplus::Graphics& g) override;
  void PaintStatusImage(Gdiplus::Graphics& g) override;
  void PaintText(Gdiplus::Graphics& g) override;

  bool selected_ = false;
  std::wstring selected_image_;
  std::wstring selected_hot_image_;
  uint32_t selected_bk_color_ = 0;
  uint32_t selected_text_color_ = 0;
};

#endif  // TRELLUNE_TOOLKIT_OPTION_UI_H_
