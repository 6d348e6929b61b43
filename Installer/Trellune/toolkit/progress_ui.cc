/*
 * A label-derived progress bar that keeps a minimum, maximum and value, repaints on each change,
 * and paints a fill whose width is the value's share of the range: from the fill picture clipped
 * to that width if it draws, otherwise as a rounded colour block. Markup attributes go through its
 * own table before the label's.
 */
#include "toolkit/progress_ui.h"

#include "toolkit/attribute_parser.h"
#include "toolkit/render_engine.h"

std::wstring CProgressUI::GetClass() const { return L"Progress"; }

void CProgressUI::SetMinValue(int min) {
  min_ = min;
  Invalidate();
}

void CProgressUI::SetMaxValue(int max) {
  max_ = max;
  Invalidate();
}

bool CProgressUI::SetValue(int value) {
  // The range setters do not adjust the value, so it can lie outside the range; painting clamps
  // it.
  if (value == value_ || value < min_ || value > max_) return false;
  value_ = value;
  Invalidate();
  toolkit::NotifyAccessibleEvent(this, EVENT_OBJECT_VALUECHANGE);
  return true;
}

void CProgressUI::PaintStatusImage(Gdiplus::Graphics& g) {
  // An empty or inverted range paints no fill, which also keeps the division below from dividing
  // by zero.
  if (max_ <= min_) return;
  // Done in long long so done * width cannot overflow; range 0 to 100, value 30 and width 200 give
  // a fill of 60.
  long long done = static_cast<long long>(value_ - min_);
  if (done < 0) done = 0;
  int width = pos_.right - pos_.left;
  int fill = static_cast<int>(done * width / (max_ - min_));
  if (fill > width) fill = width;
  if (fill <= 0) return;
  RECT filled = {pos_.left, pos_.top, pos_.left + fill, pos_.bottom};
  // The fill picture is laid over the whole bar and cut at the fill's end,
  // so that its pattern does not squeeze as the value grows.
  if (!fore_image_.empty()) {
    bool drawn;
    {
      CRenderEngine::ScopedClip clip(g, filled);
      drawn = CRenderEngine::DrawImage(g, pos_, fore_image_, Dpi());
    }
    // If the picture cannot be drawn, the colour fill below is used.
    if (drawn) return;
  }
  int round = Scaled(border_round_);
  // Corners are capped at half the fill: fill 6 with a radius of 8 uses 3.
  if (round * 2 > fill) round = fill / 2;
  CRenderEngine::FillRect(g, filled, HighContrast() ? SystemColor(COLOR_HIGHLIGHT) : fore_color_,
                          round);
}

void CProgressUI::PaintBorder(Gdiplus::Graphics& g) {
  CLabelUI::PaintBorder(g);
  // The track's edge, which the window's colour alone would not show.
  if (HighContrast()) {
    CRenderEngine::DrawBorder(g, pos_, SystemColor(COLOR_WINDOWTEXT), Scaled(1),
                              Scaled(border_round_));
  }
}

bool CProgressUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  static const toolkit::AttributeEntry<CProgressUI> kTable[] = {
      {L"min", [](CProgressUI* c, const std::wstring& v) { toolkit::ParseInt(v, &c->min_); }},
      {L"max", [](CProgressUI* c, const std::wstring& v) { toolkit::ParseInt(v, &c->max_); }},
      {L"value", [](CProgressUI* c, const std::wstring& v) {
         int n;
         if (toolkit::ParseInt(v, &n)) c->SetValue(n);
       }},
      {L"forecolor", [](CProgressUI* c, const std::wstring& v) { toolkit::ParseColor(v, &c->fore_color_); }},
      {L"foreimage", [](CProgressUI* c, const std::wstring& v) { c->fore_image_ = v; }},
  };
  // Names not in the table fall through to the label's attributes.
  return toolkit::ApplyFromTable(kTable, this, name, value) || CLabelUI::SetAttribute(name, value);
}
