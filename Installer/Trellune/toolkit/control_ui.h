// The base of every control: a named rectangle in a window's control tree
// with visibility, enabled state, sizing hints, a background, a border and
// attribute handling through a table. Controls belong to their parent
// container (the root to the paint manager); everyone else holds plain
// non-owning pointers. Used on the UI thread only.
#ifndef TRELLUNE_TOOLKIT_CONTROL_UI_H_
#define TRELLUNE_TOOLKIT_CONTROL_UI_H_

#include <windows.h>

#include <cstdint>
#include <string>

#include "toolkit/accessibility.h"
#include "toolkit/gdiplus_include.h"

class CPaintManagerUI;

// Input the paint manager hands to one control.
enum class UiEvent { kMouseEnter, kMouseLeave, kButtonDown, kButtonUp, kKeyDown, kSetFocus, kKillFocus };

struct TEventUI {
  UiEvent type = UiEvent::kMouseEnter;
  POINT pt = {};     // client coordinates, mouse events
  WPARAM key = 0;    // virtual key, kKeyDown
};

class CControlUI {
 public:
  CControlUI();
  // Leaves the paint manager's tables (name, hover, focus, capture).
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // The toolkit class name; selects the "res.xml" defaults for the control.
  virtual std::wstring GetClass() const;

  const std::wstring& GetName() const { return name_; }
  // Renames; a control already in a window is found under the new name.
  void SetName(const std::wstring& name);

  const std::wstring& GetText() const { return text_; }
  virtual void SetText(const std::wstring& text);

  CPaintManagerUI* GetManager() const { return manager_; }
  CControlUI* GetParent() const { return parent_; }

  // Joins the control to |manager| (null: leaves it) under |parent|. With
  // |init| the one-time DoInit runs on the first join. Containers pass this
  // on to their children before their own DoInit.
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init);

  // One-time initialisation once the control is in a window; nothing here.
  virtual void DoInit();

  // Visible when the control's own switch is on and no container hides it
  // (a tab layout hides the items it does not show). Switching either off
  // takes the keyboard focus from this control and everything inside it.
  bool IsVisible() const { return visible_ && intern_visible_; }
  virtual void SetVisible(bool visible);
  // The container-side switch; only layouts call it.
  virtual void SetInternVisible(bool visible);

  bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  // Whether the control takes keyboard focus (buttons and the like).
  virtual bool IsFocusable() const { return false; }
  bool IsFocused() const;
  void SetFocus();

  const RECT& GetPos() const { return pos_; }
  // Places the control (client coordinates); containers place children.
  virtual void SetPos(const RECT& pos);

  // Layout values are set as the layout writes them (for 96 DPI) and read
  // at the DPI of the control's window (see CPaintManagerUI::Scale).
  int GetFixedWidth() const { return Scaled(fixed_width_); }
  int GetFixedHeight() const { return Scaled(fixed_height_); }
  void SetFixedWidth(int width);
  void SetFixedHeight(int height);
  // Space kept free around the control inside its layout (left, top, right,
  // bottom).
  RECT GetPadding() const { return Scaled(padding_); }
  // A floating control ignores the layout and sits at GetFloatPos(),
  // relative to its parent's top-left corner.
  bool IsFloat() const { return float_; }
  RECT GetFloatPos() const { return Scaled(float_pos_); }

  // The deepest visible control at |pt| that takes mouse input, or null.
  virtual CControlUI* FindControlAt(POINT pt);
  // Whether the control reacts to the mouse itself (buttons); a window's
  // title area is not draggable over such a control.
  virtual bool IsMouseActive() const { return false; }

  // Reacts to one input event; the base does nothing.
  virtual void DoEvent(TEventUI& event);

  // Does what a click does; the base reports false (nothing to do).
  virtual bool Activate();

  // Repaints the control's rectangle at the next paint.
  void Invalidate();
  // Asks for a new layout of the window at the next paint.
  void NeedUpdate();

  // Paints into |g| (the window's off-screen bitmap); |paint| is the area
  // being repainted.
  virtual void DoPaint(Gdiplus::Graphics& g, const RECT& paint);

  // Applies one layout attribute. Returns false for a name no class in the
  // chain knows (the builder then ignores it).
  virtual bool SetAttribute(const std::wstring& name, const std::wstring& value);
  // Applies name="value" pairs in order; a malformed list applies what was
  // read before the fault.
  void ApplyAttributeList(const std::wstring& list);

  // Children, for walks over the tree; leaves have none.
  virtual int GetCount() const { return 0; }
  virtual CControlUI* GetItemAt(int index) const { return nullptr; }

  // The control's standing with screen readers: the layout's "accname" and
  // "accrole" and what toolkit/accessibility.cc keeps for it.
  toolkit::AccessibleInfo& accessible() { return accessible_; }
  const toolkit::AccessibleInfo& accessible() const { return accessible_; }

 protected:
  // Gives up the window's keyboard focus if this control or one inside it
  // has it.
  void DropFocusFromSubtree();

  virtual void PaintBkColor(Gdiplus::Graphics& g);
  virtual void PaintBkImage(Gdiplus::Graphics& g);
  virtual void PaintStatusImage(Gdiplus::Graphics& g);
  virtual void PaintText(Gdiplus::Graphics& g);
  virtual void PaintBorder(Gdiplus::Graphics& g);

  // |value| (written for 96 DPI) at the window's DPI; unchanged without a
  // window.
  int Scaled(int value) const;
  RECT Scaled(const RECT& rect) const;
  // The window's DPI (96 without a window).
  int Dpi() const;
  // Whether the window draws in the system's high-contrast colours.
  bool HighContrast() const;
  // System colour |index| (COLOR_WINDOW, ...) as an opaque ARGB value.
  static uint32_t SystemColor(int index);

  CPaintManagerUI* manager_ = nullptr;
  CControlUI* parent_ = nullptr;
  std::wstring name_;
  std::wstring text_;
  std::wstring text_id_;
  toolkit::AccessibleInfo accessible_;
  RECT pos_ = {};
  RECT padding_ = {};
  RECT float_pos_ = {};
  int fixed_width_ = 0;
  int fixed_height_ = 0;
  bool float_ = false;
  bool visible_ = true;
  bool intern_visible_ = true;
  bool enabled_ = true;
  bool mouse_enabled_ = true;
  bool inited_ = false;
  uint32_t bk_color_ = 0;
  std::wstring bk_image_;
  uint32_t border_color_ = 0;
  int border_size_ = 0;
  int border_round_ = 0;
};

#endif  // TRELLUNE_TOOLKIT_CONTROL_UI_H_
