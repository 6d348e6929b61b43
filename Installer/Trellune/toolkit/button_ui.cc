/*
 * A clickable label. Mouse and key events move hot and pushed flags. A release inside the control
 * after a press, or the space key, leads to Activate, which sends a "click" notification through
 * the manager only when the button is visible and enabled. Painting chooses background, picture,
 * text colour and focus border from those flags, and in high contrast replaces configured colours
 * with system ones. Attributes go to the button's own table first, then to CLabelUI.
 */
#include "toolkit/button_ui.h"

#include "toolkit/attribute_parser.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/render_engine.h"

// Text is centred on a single line, with an ellipsis when it does not fit.
CButtonUI::CButtonUI() { text_style_ = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS; }

std::wstring CButtonUI::GetClass() const { return L"Button"; }

void CButtonUI::DoEvent(TEventUI& event) {
  switch (event.type) {
    case UiEvent::kMouseEnter:
      hot_ = true;
      Invalidate();
      break;
    case UiEvent::kMouseLeave:
      hot_ = false;
      Invalidate();
      break;
    case UiEvent::kButtonDown:
      // A press on a disabled button does not arm it, so a later release cannot click.
      if (!IsEnabled()) break;
      pushed_ = true;
      Invalidate();
      break;
    case UiEvent::kButtonUp: {
      bool was_pushed = pushed_;
      pushed_ = false;
      Invalidate();
      // Both a press on this control and a release inside pos_ are needed. A press, a drag out and
      // a release give no click.
      if (was_pushed && PtInRect(&pos_, event.pt)) Activate();
      break;
    }
    case UiEvent::kKeyDown:
      // The space key activates on key down, without the press check, so Activate repeats the
      // visibility and enabled test.
      if (event.key == VK_SPACE) Activate();
      break;
    case UiEvent::kSetFocus:
    case UiEvent::kKillFocus:
      Invalidate();
      break;
  }
}

bool CButtonUI::Activate() {
  if (!IsVisible() || !IsEnabled()) return false;
  if (manager_ != nullptr) manager_->SendNotify(this, L"click");
  return true;
}

void CButtonUI::SetEnabled(bool enabled) {
  // Clearing the flags keeps hover or press colours from painting while disabled, and stops a
  // stale press from clicking on a later release.
  if (!enabled) {
    hot_ = false;
    pushed_ = false;
  }
  CLabelUI::SetEnabled(enabled);
}

void CButtonUI::PaintBkColor(Gdiplus::Graphics& g) {
  uint32_t color = bk_color_;
  if (HighContrast()) {
    // The system's button face, the selection colour under the mouse.
    color = SystemColor(IsEnabled() && (hot_ || pushed_) ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
  } else if (!IsEnabled()) {
    // A state colour of 0 counts as unset, so the normal bk_color_ is kept.
    if (disabled_bk_color_ != 0) color = disabled_bk_color_;
  } else if (pushed_ && pushed_bk_color_ != 0) {
    color = pushed_bk_color_;
  } else if ((hot_ || pushed_) && hot_bk_color_ != 0) {
    color = hot_bk_color_;
  }
  CRenderEngine::FillRect(g, pos_, color, Scaled(border_round_));
}

void CButtonUI::PaintStatusImage(Gdiplus::Graphics& g) {
  // The state's own picture when it has one, else the normal picture. In
  // high contrast a button with text is the system's face and outline
  // alone; a picture is all that an icon button shows, so it stays.
  if (HighContrast() && !text_.empty()) return;
  const std::wstring* image = &normal_image_;
  if (!IsEnabled()) {
    if (!disabled_image_.empty()) image = &disabled_image_;
  } else if (pushed_ && !pushed_image_.empty()) {
    image = &pushed_image_;
  } else if ((hot_ || pushed_) && !hot_image_.empty()) {
    image = &hot_image_;
  } else if (IsFocused() && !focused_image_.empty()) {
    image = &focused_image_;
  }
  CRenderEngine::DrawImage(g, pos_, *image, Dpi());
}

void CButtonUI::PaintText(Gdiplus::Graphics& g) {
  uint32_t color = text_color_;
  if (HighContrast()) {
    color = SystemColor(hot_ || pushed_ ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
  } else if (pushed_ && pushed_text_color_ != 0) {
    color = pushed_text_color_;
  } else if ((hot_ || pushed_) && hot_text_color_ != 0) {
    color = hot_text_color_;
  }
  DrawLabelText(g, color);
}

void CButtonUI::PaintBorder(Gdiplus::Graphics& g) {
  CLabelUI::PaintBorder(g);
  const bool high_contrast = HighContrast();
  if (high_contrast && !text_.empty()) {
    // In high contrast only text buttons get this system outline; icon buttons keep their picture
    // instead.
    CRenderEngine::DrawBorder(g, pos_, SystemColor(COLOR_BTNTEXT), Scaled(1), Scaled(border_round_));
  }
  // The focus rectangle appears only while the manager is showing focus cues.
  if (IsFocused() && manager_ != nullptr && manager_->IsShowingFocus()) {
    uint32_t color = focused_border_color_ != 0 ? focused_border_color_ : text_color_;
    if (high_contrast) color = SystemColor(hot_ || pushed_ ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
    CRenderEngine::DrawFocusRect(g, pos_, color, Dpi());
  }
}

bool CButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using toolkit::ParseColor;
  // Built once. Capture-free lambdas convert to the plain function pointers the table holds. A
  // malformed colour leaves its field unchanged, since ParseColor writes nothing on failure.
  static const toolkit::AttributeEntry<CButtonUI> kTable[] = {
      {L"normalimage", [](CButtonUI* c, const std::wstring& v) { c->normal_image_ = v; }},
      {L"hotimage", [](CButtonUI* c, const std::wstring& v) { c->hot_image_ = v; }},
      {L"pushedimage", [](CButtonUI* c, const std::wstring& v) { c->pushed_image_ = v; }},
      {L"focusedimage", [](CButtonUI* c, const std::wstring& v) { c->focused_image_ = v; }},
      {L"disabledimage", [](CButtonUI* c, const std::wstring& v) { c->disabled_image_ = v; }},
      {L"hotbkcolor", [](CButtonUI* c, const std::wstring& v) { ParseColor(v, &c->hot_bk_color_); }},
      {L"pushedbkcolor", [](CButtonUI* c, const std::wstring& v) { ParseColor(v, &c->pushed_bk_color_); }},
      {L"disabledbkcolor",
       [](CButtonUI* c, const std::wstring& v) { ParseColor(v, &c->disabled_bk_color_); }},
      {L"hottextcolor", [](CButtonUI* c, const std::wstring& v) { ParseColor(v, &c->hot_text_color_); }},
      {L"pushedtextcolor",
       [](CButtonUI* c, const std::wstring& v) { ParseColor(v, &c->pushed_text_color_); }},
      {L"focusedbordercolor",
       [](CButtonUI* c, const std::wstring& v) { ParseColor(v, &c->focused_border_color_); }},
  };
  // Names not in the table go to CLabelUI, whose result is returned.
  return toolkit::ApplyFromTable(kTable, this, name, value) || CLabelUI::SetAttribute(name, value);
}
