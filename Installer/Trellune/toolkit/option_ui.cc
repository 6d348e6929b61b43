/*
 * Toggles a selected flag on each activation that succeeds. Each change repaints, raises an
 * accessibility state change and notifies through the manager. While selected, it paints with its
 * own background colour, images and text colour, and falls back to the button's painting for any
 * part it lacks.
 */
#include "toolkit/option_ui.h"

#include "toolkit/attribute_parser.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/render_engine.h"

std::wstring COptionUI::GetClass() const { return L"Option"; }

void COptionUI::Selected(bool selected) {
  // Setting the current state is silent: no repaint and no notification.
  if (selected_ == selected) return;
  selected_ = selected;
  Invalidate();
  toolkit::NotifyAccessibleEvent(this, EVENT_OBJECT_STATECHANGE);
  if (manager_ != nullptr) manager_->SendNotify(this, L"selectchanged", selected ? 1 : 0);
}

bool COptionUI::Activate() {
  // When the button refuses activation, the state stays as it was.
  if (!CButtonUI::Activate()) return false;
  Selected(!selected_);
  return true;
}

void COptionUI::PaintBkColor(Gdiplus::Graphics& g) {
  // A colour of 0 counts as unset; disabled and high-contrast controls keep the button's
  // background.
  if (selected_ && selected_bk_color_ != 0 && IsEnabled() && !HighContrast()) {
    CRenderEngine::FillRect(g, pos_, selected_bk_color_, Scaled(border_round_));
    return;
  }
  CButtonUI::PaintBkColor(g);
}

void COptionUI::PaintStatusImage(Gdiplus::Graphics& g) {
  if (selected_) {
    const int dpi = Dpi();
    // The hot image is tried only while hot or pushed. Each DrawImage that fails falls through to
    // the plain selected image, then to the button's.
    if ((hot_ || pushed_) && CRenderEngine::DrawImage(g, pos_, selected_hot_image_, dpi)) return;
    if (CRenderEngine::DrawImage(g, pos_, selected_image_, dpi)) return;
  }
  CButtonUI::PaintStatusImage(g);
}

void COptionUI::PaintText(Gdiplus::Graphics& g) {
  if (selected_ && selected_text_color_ != 0 && !HighContrast()) {
    DrawLabelText(g, selected_text_color_);
    return;
  }
  CButtonUI::PaintText(g);
}

bool COptionUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  // Names found in this table are applied here, and others go to CButtonUI. "selected" goes
  // through Selected, so it notifies once a manager is set.
  static const toolkit::AttributeEntry<COptionUI> kTable[] = {
      {L"selected", [](COptionUI* c, const std::wstring& v) { c->Selected(toolkit::ParseBool(v)); }},
      {L"selectedimage", [](COptionUI* c, const std::wstring& v) { c->selected_image_ = v; }},
      {L"selectedhotimage", [](COptionUI* c, const std::wstring& v) { c->selected_hot_image_ = v; }},
      {L"selectedbkcolor",
       [](COptionUI* c, const std::wstring& v) { toolkit::ParseColor(v, &c->selected_bk_color_); }},
      {L"selectedtextcolor",
       [](COptionUI* c, const std::wstring& v) { toolkit::ParseColor(v, &c->selected_text_color_); }},
  };
  return toolkit::ApplyFromTable(kTable, this, name, value) || CButtonUI::SetAttribute(name, value);
}
