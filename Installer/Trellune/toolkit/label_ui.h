// A control that shows a line (or, with "wordbreak", a paragraph) of text
// in a skin font, colour and alignment.
#ifndef TRELLUNE_TOOLKIT_LABEL_UI_H_
#define TRELLUNE_TOOLKIT_LABEL_UI_H_

#include "toolkit/control_ui.h"

class CLabelUI : public CControlUI {
 public:
  std::wstring GetClass() const override;
  bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

  uint32_t GetTextColor() const { return text_color_; }
  int GetFont() const { return font_; }

 protected:
  void PaintText(Gdiplus::Graphics& g) override;
  // Draws the text in the text area with |color| (a disabled control in
  // its disabled colour, the system's in high contrast).
  void DrawLabelText(Gdiplus::Graphics& g, uint32_t color);
  // The text area: the position less the text padding.
  RECT TextRect() const;

  uint32_t text_color_ = 0xFF000000u;
  uint32_t disabled_text_color_ = 0xFFA0A0A0u;
  int font_ = -1;
  UINT text_style_ = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  RECT text_padding_ = {};
};

#endif  // TRELLUNE_TOOLKIT_LABEL_UI_H_
