/*
 * Implements the base control's behaviour: setters compare with the stored value first, then ask
 * the paint manager to repaint the control's rectangle or to redo the layout, and send an
 * accessibility event. SetManager joins a control to a window: it registers the name, swaps in
 * provider text for a text id and runs DoInit once. The destructor, and a move to another manager,
 * take the control out of the old manager's tables. DoPaint draws background colour, background
 * image, status image, text and border in that order, and only when the repaint area meets pos_.
 * SetAttribute maps layout attribute names to setters or fields through one static table.
 */
#include "toolkit/control_ui.h"

#include "toolkit/attribute_parser.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/render_engine.h"
#include "toolkit/resource_manager.h"

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  // Without this the manager's name, hover, focus and capture tables would keep a pointer to a
  // deleted control.
  if (manager_ != nullptr) manager_->ReapControl(this);
}

std::wstring CControlUI::GetClass() const { return L"Control"; }

void CControlUI::SetName(const std::wstring& name) {
  // An unchanged name returns early, so the registration is neither dropped nor redone.
  if (name == name_) return;
  // Unregisters under the old name while name_ still holds it; RegisterName then reads the new
  // name_ from the control.
  if (manager_ != nullptr) manager_->UnregisterName(this, name_);
  name_ = name;
  if (manager_ != nullptr) manager_->RegisterName(this);
}

void CControlUI::SetText(const std::wstring& text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
  // Sent only when accessible_.name is empty, so an "accname" from the layout suppresses it.
  if (accessible_.name.empty()) toolkit::NotifyAccessibleEvent(this, EVENT_OBJECT_NAMECHANGE);
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  // Rejoining the same manager does not reap the control; only a change of manager does.
  if (manager_ != nullptr && manager_ != manager) manager_->ReapControl(this);
  manager_ = manager;
  parent_ = parent;
  // With a null manager the control stays detached: there is no name registration, no text lookup
  // and no DoInit.
  if (manager_ == nullptr) return;
  manager_->RegisterName(this);
  // The provider's text for this id and class replaces text_, and a null answer keeps the layout's
  // text. text_ is written directly, so there is no repaint and no accessibility event.
  if (!text_id_.empty() && manager_->GetTextProvider() != nullptr) {
    const wchar_t* text =
        manager_->GetTextProvider()->QueryControlText(text_id_.c_str(), GetClass().c_str());
    if (text != nullptr) text_ = text;
  }
  // inited_ keeps DoInit to at most one run across rejoins or moves between managers; a join with
  // init false leaves it for a later join.
  if (init && !inited_) {
    inited_ = true;
    DoInit();
  }
}

void CControlUI::DoInit() {}

void CControlUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // was is read before the change because IsVisible also depends on intern_visible_. When a
  // container already hides the control, flipping visible_ drops the focus but changes nothing on
  // screen, so the method returns with no layout request and no event.
  bool was = IsVisible();
  visible_ = visible;
  if (!visible) DropFocusFromSubtree();
  if (was == IsVisible()) return;
  NeedUpdate();
  toolkit::NotifyAccessibleEvent(this, visible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
}

// Unlike SetVisible, any change of this flag asks for a layout. The show or hide event goes out
// only while the control's own switch is on, since otherwise its effective visibility does not
// change.
void CControlUI::SetInternVisible(bool visible) {
  if (intern_visible_ == visible) return;
  intern_visible_ = visible;
  if (!visible) DropFocusFromSubtree();
  NeedUpdate();
  if (visible_) toolkit::NotifyAccessibleEvent(this, visible ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
}

void CControlUI::DropFocusFromSubtree() {
  if (manager_ == nullptr) return;
  // A control keeps its own visibility while an ancestor hides it, so the
  // focus is looked for from the focused control upwards.
  for (CControlUI* at = manager_->GetFocus(); at != nullptr; at = at->GetParent()) {
    // Reaching this control on the walk means the focus is on it or on a descendant. Reaching the
    // root without meeting it leaves the focus alone.
    if (at == this) {
      manager_->SetFocus(nullptr);
      return;
    }
  }
}

void CControlUI::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Invalidate();
  toolkit::NotifyAccessibleEvent(this, EVENT_OBJECT_STATECHANGE);
}

bool CControlUI::IsFocused() const { return manager_ != nullptr && manager_->GetFocus() == this; }

void CControlUI::SetFocus() {
  if (manager_ != nullptr) manager_->SetFocus(this);
}

void CControlUI::SetPos(const RECT& pos) {
  pos_ = pos;
  // An inside-out rectangle is collapsed to zero width or height; e.g. {50,0,20,10} becomes
  // {50,0,50,10}.
  if (pos_.right < pos_.left) pos_.right = pos_.left;
  if (pos_.bottom < pos_.top) pos_.bottom = pos_.top;
  Invalidate();
}

void CControlUI::SetFixedWidth(int width) {
  // Negative sizes clamp to 0. The value is stored for 96 DPI and scaled when read, and a size
  // change needs a new layout, not just a repaint.
  fixed_width_ = width < 0 ? 0 : width;
  NeedUpdate();
}

void CControlUI::SetFixedHeight(int height) {
  fixed_height_ = height < 0 ? 0 : height;
  NeedUpdate();
}

CControlUI* CControlUI::FindControlAt(POINT pt) {
  // A hidden control, one with the mouse switched off, or a point outside pos_ gives null.
  // PtInRect leaves out the right and bottom edges.
  if (!IsVisible() || !mouse_enabled_ || !PtInRect(&pos_, pt)) return nullptr;
  return this;
}

void CControlUI::DoEvent(TEventUI& /*event*/) {}

bool CControlUI::Activate() { return false; }

void CControlUI::Invalidate() {
  // A hidden or detached control asks for no repaint.
  if (manager_ != nullptr && IsVisible()) manager_->Invalidate(pos_);
}

void CControlUI::NeedUpdate() {
  if (manager_ != nullptr) manager_->NeedUpdate();
}

void CControlUI::DoPaint(Gdiplus::Graphics& g, const RECT& paint) {
  RECT overlap;
  // Each later step draws over the earlier ones, so the border ends up on top of the image and the
  // text.
  if (!IntersectRect(&overlap, &paint, &pos_)) return;
  PaintBkColor(g);
  PaintBkImage(g);
  PaintStatusImage(g);
  PaintText(g);
  PaintBorder(g);
}

int CControlUI::Scaled(int value) const {
  return manager_ != nullptr ? manager_->Scale(value) : value;
}

RECT CControlUI::Scaled(const RECT& rect) const {
  return manager_ != nullptr ? manager_->Scale(rect) : rect;
}

int CControlUI::Dpi() const { return manager_ != nullptr ? manager_->GetDpi() : 96; }

bool CControlUI::HighContrast() const {
  return manager_ != nullptr && manager_->IsHighContrast();
}

uint32_t CControlUI::SystemColor(int index) {
  const COLORREF color = GetSysColor(index);
  // GetSysColor returns 0x00BBGGRR, and this rebuilds it as 0xAARRGGBB with alpha FF; e.g.
  // COLORREF 0x000000FF (red) gives 0xFFFF0000.
  return 0xFF000000u | (static_cast<uint32_t>(GetRValue(color)) << 16) |
         (static_cast<uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

void CControlUI::PaintBkColor(Gdiplus::Graphics& g) {
  uint32_t color = bk_color_;
  // The top byte is alpha. A fully transparent colour stays transparent in high contrast; any
  // other becomes the system window colour.
  if (HighContrast() && (color >> 24) != 0) color = SystemColor(COLOR_WINDOW);
  CRenderEngine::FillRect(g, pos_, color, Scaled(border_round_));
}

void CControlUI::PaintBkImage(Gdiplus::Graphics& g) {
  if (HighContrast() && !bk_image_.empty()) {
    // An opaque picture is a background (a band, a photo) that would hide
    // the system colours; pictures with transparency are marks and icons
    // and stay.
    toolkit::ImageSpec spec;
    // In high contrast a spec that does not parse, or a picture the resource manager does not
    // return, is skipped as well; outside high contrast the image is always handed to DrawImage.
    if (!toolkit::ParseImageSpec(bk_image_, &spec)) return;
    const toolkit::DibPicture* picture = CResourceManager::GetInstance()->GetImage(spec.file);
    if (picture == nullptr || picture->opaque()) return;
  }
  CRenderEngine::DrawImage(g, pos_, bk_image_, Dpi());
}

void CControlUI::PaintStatusImage(Gdiplus::Graphics& /*g*/) {}

void CControlUI::PaintText(Gdiplus::Graphics& /*g*/) {}

void CControlUI::PaintBorder(Gdiplus::Graphics& g) {
  uint32_t color = border_color_;
  // Same rule as the background, using the window text colour.
  if (HighContrast() && (color >> 24) != 0) color = SystemColor(COLOR_WINDOWTEXT);
  CRenderEngine::DrawBorder(g, pos_, color, Scaled(border_size_), Scaled(border_round_));
}

bool CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using toolkit::ParseBool;
  using toolkit::ParseColor;
  using toolkit::ParseInt;
  using toolkit::ParseRect;
  // Built on the first call. Each entry maps an attribute name to a lambda that calls a setter or
  // writes a field; width and height change only when the number parses.
  static const toolkit::AttributeEntry<CControlUI> kTable[] = {
      {L"name", [](CControlUI* c, const std::wstring& v) { c->SetName(v); }},
      {L"text", [](CControlUI* c, const std::wstring& v) { c->SetText(v); }},
      {L"accname", [](CControlUI* c, const std::wstring& v) { c->accessible_.name = v; }},
      {L"accrole",
       [](CControlUI* c, const std::wstring& v) { toolkit::ParseAccessibleRole(v, &c->accessible_.role); }},
      {L"textid", [](CControlUI* c, const std::wstring& v) { c->text_id_ = v; }},
      {L"width", [](CControlUI* c, const std::wstring& v) {
         int n;
         if (ParseInt(v, &n)) c->SetFixedWidth(n);
       }},
      {L"height", [](CControlUI* c, const std::wstring& v) {
         int n;
         if (ParseInt(v, &n)) c->SetFixedHeight(n);
       }},
      {L"padding", [](CControlUI* c, const std::wstring& v) { ParseRect(v, &c->padding_); }},
      {L"float", [](CControlUI* c, const std::wstring& v) { c->float_ = ParseBool(v); }},
      {L"pos", [](CControlUI* c, const std::wstring& v) {
         // "pos" also sets the fixed size from its extent, written directly without a layout
         // request; "10,20,110,50" gives width 100 and height 30.
         if (ParseRect(v, &c->float_pos_)) {
           c->fixed_width_ = c->float_pos_.right - c->float_pos_.left;
           c->fixed_height_ = c->float_pos_.bottom - c->float_pos_.top;
         }
       }},
      {L"visible", [](CControlUI* c, const std::wstring& v) { c->SetVisible(ParseBool(v)); }},
      {L"enabled", [](CControlUI* c, const std::wstring& v) { c->SetEnabled(ParseBool(v)); }},
      {L"mouse", [](CControlUI* c, const std::wstring& v) { c->mouse_enabled_ = ParseBool(v); }},
      {L"bkcolor", [](CControlUI* c, const std::wstring& v) { ParseColor(v, &c->bk_color_); }},
      {L"bkimage", [](CControlUI* c, const std::wstring& v) { c->bk_image_ = v; }},
      {L"bordercolor", [](CControlUI* c, const std::wstring& v) { ParseColor(v, &c->border_color_); }},
      {L"bordersize", [](CControlUI* c, const std::wstring& v) { ParseInt(v, &c->border_size_); }},
      {L"borderround", [](CControlUI* c, const std::wstring& v) { ParseInt(v, &c->border_round_); }},
  };
  // The result is whether the table knows name.
  return toolkit::ApplyFromTable(kTable, this, name, value);
}

void CControlUI::ApplyAttributeList(const std::wstring& list) {
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  toolkit::ParseAttributeList(list, &pairs);
  // Pairs apply in list order, so a repeated name ends with its last value, and names the table
  // does not know are ignored.
  for (const auto& pair : pairs) SetAttribute(pair.first, pair.second);
}
