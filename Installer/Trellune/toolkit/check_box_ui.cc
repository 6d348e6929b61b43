#include "toolkit/check_box_ui.h"

#include "toolkit/attribute_parser.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/render_engine.h"

CCheckBoxUI::CCheckBoxUI() {
  text_style_ = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
  text_padding_.left = box_size_ + 8;
}

std::wstring CCheckBoxUI::GetClass() const { return L"CheckBox"; }

RECT CCheckBoxUI::BoxRect() const {
  int height = pos_.bottom - pos_.top;
  int size = box_size_ < height ? box_size_ : height;
  int top = pos_.top + (height - size) / 2;
  return RECT{pos_.left + 1, top, pos_.left + 1 + size, top + size};
}

void CCheckBoxUI::PaintBkColor(Gdiplus::Graphics& g) {
  // The control's own background only; selection shows in the box.
  CRenderEngine::FillRect(g, pos_, bk_color_, border_round_);
}

void CCheckBoxUI::PaintStatusImage(Gdiplus::Graphics& g) {
  if (!normal_image_.empty() || !selected_image_.empty()) {
    COptionUI::PaintStatusImage(g);
    return;
  }
  RECT box = BoxRect();
  uint32_t edge = !IsEnabled() ? disabled_text_color_ : (hot_ || pushed_) ? check_color_ : box_color_;
  if (selected_) {
    CRenderEngine::FillRect(g, box, IsEnabled() ? check_color_ : disabled_text_color_, 3);
    CRenderEngine::DrawCheckMark(g, box, 0xFFFFFFFFu);
  } else {
    CRenderEngine::FillRect(g, box, 0xFFFFFFFFu, 3);
    CRenderEngine::DrawBorder(g, box, edge, 1, 3);
  }
}

void CCheckBoxUI::PaintBorder(Gdiplus::Graphics& g) {
  CRenderEngine::DrawBorder(g, pos_, border_color_, border_size_, border_round_);
  if (IsFocused() && manager_ != nullptr && manager_->IsShowingFocus()) {
    RECT box = BoxRect();
    RECT ring = {box.left - 3, box.top - 3, box.right + 3, box.bottom + 3};
    CRenderEngine::DrawFocusRect(g, ring, check_color_);
  }
}

bool CCheckBoxUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  static const toolkit::AttributeEntry<CCheckBoxUI> kTable[] = {
      {L"boxsize", [](CCheckBoxUI* c, const std::wstring& v) {
         if (toolkit::ParseInt(v, &c->box_size_) && c->box_size_ < 0) c->box_size_ = 0;
       }},
      {L"boxcolor", [](CCheckBoxUI* c, const std::wstring& v) { toolkit::ParseColor(v, &c->box_color_); }},
      {L"checkcolor",
       [](CCheckBoxUI* c, const std::wstring& v) { toolkit::ParseColor(v, &c->check_color_); }},
  };
  return toolkit::ApplyFromTable(kTable, this, name, value) || COptionUI::SetAttribute(name, value);
}
