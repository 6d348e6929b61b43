/*
 * Draws label text and reads label attributes. TextRect shrinks the position by the DPI-scaled
 * text padding. DrawLabelText chooses the colour and passes the text, font and DT_ style to
 * CRenderEngine::DrawText. SetAttribute maps skin attributes onto those fields and passes unknown
 * names to CControlUI.
 */
#include "toolkit/label_ui.h"

#include "toolkit/attribute_parser.h"
#include "toolkit/render_engine.h"

std::wstring CLabelUI::GetClass() const { return L"Label"; }

RECT CLabelUI::TextRect() const {
  const RECT padding = Scaled(text_padding_);
  return RECT{pos_.left + padding.left, pos_.top + padding.top, pos_.right - padding.right,
              pos_.bottom - padding.bottom};
}

void CLabelUI::DrawLabelText(Gdiplus::Graphics& g, uint32_t color) {
  uint32_t disabled = disabled_text_color_;
  // In high contrast the system grey text colour replaces the skin's disabled colour.
  if (HighContrast()) disabled = SystemColor(COLOR_GRAYTEXT);
  CRenderEngine::DrawText(g, TextRect(), text_, IsEnabled() ? color : disabled, font_, text_style_,
                          Dpi());
}

void CLabelUI::PaintText(Gdiplus::Graphics& g) {
  DrawLabelText(g, HighContrast() ? SystemColor(COLOR_WINDOWTEXT) : text_color_);
}

bool CLabelUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  static const toolkit::AttributeEntry<CLabelUI> kTable[] = {
      {L"textcolor", [](CLabelUI* c, const std::wstring& v) { toolkit::ParseColor(v, &c->text_color_); }},
      {L"disabledtextcolor",
       [](CLabelUI* c, const std::wstring& v) { toolkit::ParseColor(v, &c->disabled_text_color_); }},
      {L"font", [](CLabelUI* c, const std::wstring& v) { toolkit::ParseInt(v, &c->font_); }},
      {L"textpadding", [](CLabelUI* c, const std::wstring& v) { toolkit::ParseRect(v, &c->text_padding_); }},
      {L"align", [](CLabelUI* c, const std::wstring& v) {
         // All three horizontal flags are cleared first, so a later align replaces an earlier one;
         // any value but center or right gives left.
         c->text_style_ &= ~static_cast<UINT>(DT_LEFT | DT_CENTER | DT_RIGHT);
         c->text_style_ |= v == L"center" ? DT_CENTER : v == L"right" ? DT_RIGHT : DT_LEFT;
       }},
      {L"valign", [](CLabelUI* c, const std::wstring& v) {
         c->text_style_ &= ~static_cast<UINT>(DT_TOP | DT_VCENTER | DT_BOTTOM);
         // Any value but top or bottom centres the text vertically.
         c->text_style_ |= v == L"top" ? DT_TOP : v == L"bottom" ? DT_BOTTOM : DT_VCENTER;
       }},
      {L"wordbreak", [](CLabelUI* c, const std::wstring& v) {
         if (toolkit::ParseBool(v)) {
           // Word breaking and single-line are swapped together, so only one of the two flags is
           // ever set here.
           c->text_style_ = (c->text_style_ & ~static_cast<UINT>(DT_SINGLELINE)) | DT_WORDBREAK;
         } else {
           c->text_style_ = (c->text_style_ & ~static_cast<UINT>(DT_WORDBREAK)) | DT_SINGLELINE;
         }
       }},
  };
  // The base class is asked only when the table did not take the name.
  return toolkit::ApplyFromTable(kTable, this, name, value) || CControlUI::SetAttribute(name, value);
}
