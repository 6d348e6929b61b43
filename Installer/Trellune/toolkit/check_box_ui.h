// A check box: an option whose two states read as checked and unchecked.
// Without pictures it draws its own box (and check mark) at its left edge
// and its text beside it.
#ifndef TRELLUNE_TOOLKIT_CHECK_BOX_UI_H_
#define TRELLUNE_TOOLKIT_CHECK_BOX_UI_H_

#include "toolkit/option_ui.h"

class CCheckBoxUI : public COptionUI {
 public:
  CCheckBoxUI();
  std::wstring GetClass() const override;

  bool GetCheck() const { return IsSelected(); }
  void SetCheck(bool check) { Selected(check); }

  bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

 protected:
  void PaintBkColor(Gdiplus::Graphics& g) override;
  void PaintStatusImage(Gdiplus::Graphics& g) override;
  void PaintText(Gdiplus::Graphics& g) override;
  void PaintBorder(Gdiplus::Graphics& g) override;

 private:
  // The drawn box: square, at the left edge, centred vertically.
  RECT BoxRect() const;

  int box_size_ = 16;
  uint32_t box_color_ = 0xFF9AA3AEu;
  uint32_t check_color_ = 0xFF2F80ED;
};

#endif  // TRELLUNE_TOOLKIT_CHECK_BOX_UI_H_
