/*
 * Draws a check box either from the option's pictures or, when it has none or the system is in
 * high contrast, as a small rounded square of its own at the control's left. The square is filled
 * and ticked when selected and outlined otherwise. BoxRect gives the one square that the fill,
 * outline and focus ring all use. Box and tick colours come from the boxcolor and checkcolor
 * attributes, or from system colours under high contrast; any other attribute falls through to
 * COptionUI.
 */
#include "toolkit/check_box_ui.h"

#include "toolkit/attribute_parser.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/render_engine.h"

CCheckBoxUI::CCheckBoxUI() {
  text_style_ = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  // Moves the text past the box: with the default size of 16 it starts at 24. It is set only here,
  // so a later boxsize attribute leaves it as it is.
  text_padding_.left = box_size_ + 8;
}

std::wstring CCheckBoxUI::GetClass() const { return L"CheckBox"; }

RECT CCheckBoxUI::BoxRect() const {
  int height = pos_.bottom - pos_.top;
  const int box_size = Scaled(box_size_);
  // The box never grows past the control's height: a scaled size of 20 in a control 14 high gives
  // a 14 by 14 square.
  int size = box_size < height ? box_size : height;
  // Centres vertically: height 30 and size 20 put the top 5 below the control's top.
  int top = pos_.top + (height - size) / 2;
  const int left = pos_.left + Scaled(1);
  return RECT{left, top, left + size, top + size};
}

void CCheckBoxUI::PaintBkColor(Gdiplus::Graphics& g) {
  // The control's own background only; selection shows in the box.
  CControlUI::PaintBkColor(g);
}

void CCheckBoxUI::PaintStatusImage(Gdiplus::Graphics& g) {
  const bool high_contrast = HighContrast();
  // Under high contrast the drawn box replaces any pictures.
  if (!high_contrast && (!normal_image_.empty() || !selected_image_.empty())) {
    COptionUI::PaintStatusImage(g);
    return;
  }
  RECT box = BoxRect();
  // In high contrast: the window's colours, the selection colour for the
  // tick and under the mouse.
  const uint32_t mark = high_contrast ? SystemColor(COLOR_HIGHLIGHT) : check_color_;
  const uint32_t disabled = high_contrast ? SystemColor(COLOR_GRAYTEXT) : disabled_text_color_;
  const uint32_t idle_edge = high_contrast ? SystemColor(COLOR_WINDOWTEXT) : box_color_;
  // Disabled wins over hover or press; hover and press outline the box in the mark colour.
  uint32_t edge = !IsEnabled() ? disabled : (hot_ || pushed_) ? mark : idle_edge;
  const int round = Scaled(3);
  // A selected box is filled and ticked, so the edge colour is used only when it is unselected.
  if (selected_) {
    CRenderEngine::FillRect(g, box, IsEnabled() ? mark : disabled, round);
    CRenderEngine::DrawCheckMark(g, box,
                                 high_contrast ? SystemColor(COLOR_HIGHLIGHTTEXT) : 0xFFFFFFFFu);
  } else {
    CRenderEngine::FillRect(g, box, high_contrast ? SystemColor(COLOR_WINDOW) : 0xFFFFFFFFu, round);
    CRenderEngine::DrawBorder(g, box, edge, Scaled(1), round);
  }
}

void CCheckBoxUI::PaintText(Gdiplus::Graphics& g) {
  // Text beside the box, on the window's background.
  if (HighContrast()) {
    DrawLabelText(g, SystemColor(COLOR_WINDOWTEXT));
    return;
  }
  COptionUI::PaintText(g);
}

void CCheckBoxUI::PaintBorder(Gdiplus::Graphics& g) {
  CControlUI::PaintBorder(g);
  // The ring shows only while the manager shows focus cues, and sits 3 scaled units outside the
  // box on every side.
  if (IsFocused() && manager_ != nullptr && manager_->IsShowingFocus()) {
    RECT box = BoxRect();
    const int gap = Scaled(3);
    RECT ring = {box.left - gap, box.top - gap, box.right + gap, box.bottom + gap};
    const uint32_t color = HighContrast() ? SystemColor(COLOR_WINDOWTEXT) : check_color_;
    CRenderEngine::DrawFocusRect(g, ring, color, Dpi());
  }
}

bool CCheckBoxUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  static const toolkit::AttributeEntry<CCheckBoxUI> kTable[] = {
      {L"boxsize", [](CCheckBoxUI* c, const std::wstring& v) {
         // A negative size becomes 0.
         if (toolkit::ParseInt(v, &c->box_size_) && c->box_size_ < 0) c->box_size_ = 0;
       }},
      {L"boxcolor", [](CCheckBoxUI* c, const std::wstring& v) { toolkit::ParseColor(v, &c->box_color_); }},
      {L"checkcolor",
       [](CCheckBoxUI* c, const std::wstring& v) { toolkit::ParseColor(v, &c->check_color_); }},
  };
  // Names in the table are tried first; any other goes to COptionUI.
  return toolkit::ApplyFromTable(kTable, this, name, value) || COptionUI::SetAttribute(name, value);
}
