// One per window: owns the window's control tree, lays it out and paints it
// double-buffered, turns mouse and keyboard messages into control events,
// finds controls by name and delivers their notifications. Resources (files,
// fonts, pictures) are not its business: see CResourceSource and
// CResourceManager. Used on the UI thread only.
#ifndef TRELLUNE_TOOLKIT_PAINT_MANAGER_UI_H_
#define TRELLUNE_TOOLKIT_PAINT_MANAGER_UI_H_

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "toolkit/offscreen_bitmap.h"
#include "toolkit/ui_interfaces.h"

class CControlUI;

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  // Destroys the control tree.
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // Binds the manager to the window it paints, takes the window's DPI and
  // whether the system shows high contrast. May stay unbound (no painting,
  // no input, 96 DPI) when a control tree is used without a window.
  void Init(HWND hwnd);
  HWND GetPaintWindow() const { return hwnd_; }

  // Layouts are written for 96 DPI; every layout value (sizes, positions,
  // insets, paddings, radii, border widths, font sizes) is multiplied by
  // GetDpi() / 96 where it is used, so the tree is laid out and painted in
  // the window's physical pixels.
  int GetDpi() const { return dpi_; }
  // A layout value at the window's DPI (rounded to the nearest pixel).
  int Scale(int value) const { return MulDiv(value, dpi_, 96); }
  RECT Scale(const RECT& rect) const;
  // Takes a new DPI (the window moved to another monitor, or a test): lays
  // the tree out again and repaints it. Values below 1 are ignored.
  void SetDpi(int dpi);

  // Whether the system asks for high contrast: the controls then draw text,
  // backgrounds, borders and focus in the system colours instead of the
  // skin's and leave out the skin's opaque background pictures. Read at Init
  // and again when the system reports a settings change; SetHighContrast
  // switches it (and repaints) directly.
  bool IsHighContrast() const { return high_contrast_; }
  void SetHighContrast(bool on);

  // Takes ownership of |root| as the window's control tree (an earlier tree
  // is destroyed), joins every control to this manager, which runs their
  // one-time initialisation, and sizes the window to the declared size when
  // there is one. Returns false for a null root.
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return root_; }

  // The control named |name| anywhere in the tree (also controls added
  // after AttachDialog), or null. With several of one name, the first that
  // joined is found.
  CControlUI* FindControl(const std::wstring& name) const;
  // The control at client point |pt| that takes mouse input, or null.
  CControlUI* FindControl(POINT pt);

  // Bookkeeping for controls joining or leaving the tree.
  void RegisterName(CControlUI* control);
  void UnregisterName(CControlUI* control, const std::wstring& name);
  // Forgets |control| everywhere (it is about to be destroyed).
  void ReapControl(CControlUI* control);

  void AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  void AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);
  void SetTextProvider(IQueryControlText* provider) { text_provider_ = provider; }
  IQueryControlText* GetTextProvider() const { return text_provider_; }

  // Delivers a notification from |sender| to every registered notifier, in
  // registration order, synchronously. A notifier removed by an earlier one
  // during the delivery is skipped.
  void SendNotify(CControlUI* sender, const wchar_t* type, WPARAM wparam = 0, LPARAM lparam = 0);

  // Repaints |rect| (client coordinates) of the tree at the next paint.
  void Invalidate(const RECT& rect);
  // Lays the tree out again and repaints all of it at the next paint.
  void NeedUpdate();

  // While one lives, what the tree asks to repaint (Invalidate, NeedUpdate)
  // is gathered, and the system is told once, when the outermost batch ends:
  // the smallest rectangle around all of it, or the whole window after a
  // NeedUpdate. A change of several controls at once (a progress report)
  // thus costs one invalidation. Batches nest; a null manager does nothing.
  class ScopedRepaintBatch {
   public:
    explicit ScopedRepaintBatch(CPaintManagerUI* manager) : manager_(manager) {
      if (manager_ != nullptr) ++manager_->repaint_batches_;
    }
    ~ScopedRepaintBatch() {
      if (manager_ != nullptr) manager_->EndRepaintBatch();
    }
    ScopedRepaintBatch(const ScopedRepaintBatch&) = delete;
    ScopedRepaintBatch& operator=(const ScopedRepaintBatch&) = delete;

   private:
    CPaintManagerUI* manager_;
  };

  // Lays the tree out now if that was asked for (hit tests need it).
  void UpdateLayout();

  CControlUI* GetFocus() const { return focus_; }
  // Gives |control| the keyboard focus (null: nobody has it).
  void SetFocus(CControlUI* control);
  // Moves the focus to the next (or previous) focusable, visible, enabled
  // control in tree order, wrapping around. Returns false when there is none.
  bool MoveFocus(bool forward);
  // True once the keyboard moved the focus; a mouse click hides the
  // focus outline again.
  bool IsShowingFocus() const { return show_focus_; }

  // Window attributes from a layout's root element: "size" (client size)
  // and "caption" (left, top, right insets and height of the title area
  // that drags the window), both at 96 DPI. Returns false for an unknown
  // name.
  bool SetWindowAttribute(const std::wstring& name, const std::wstring& value);
  // The declared client size and title area, scaled to the window's DPI.
  SIZE GetInitSize() const { return SIZE{Scale(init_size_.cx), Scale(init_size_.cy)}; }
  RECT GetCaptionRect() const { return Scale(caption_); }
  // Whether client point |pt| lies in the title area and not on a control
  // that reacts to the mouse.
  bool IsCaptionPoint(POINT pt);

  // Runs the message filters, in order, until one handles the message.
  bool PreMessageHandler(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result);
  // Painting and input: hands |msg| to its handler below, if it has one.
  // Returns true when the message was consumed.
  bool MessageHandler(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result);

  // The UI thread's message loop; returns at WM_QUIT.
  static void MessageLoop();

 private:
  // The handlers of MessageHandler, one per message (or pair of messages
  // that mean the same), each given what its message carries. Those that
  // answer say whether they consumed the message.
  void OnDpiChanged(int dpi, const RECT* proposed);
  void OnSize();
  void OnMouseMove(POINT pt);
  void OnMouseLeave();
  bool OnButtonDown(POINT pt);
  bool OnButtonUp(POINT pt);
  void OnCaptureChanged(HWND new_owner);
  bool OnKeyDown(WPARAM key);
  // The window gained or lost the keyboard focus.
  void OnWindowFocus(bool gained);

  void Paint();
  // Paints the stale part of |paint| into the back buffer, made or remade
  // at the client size first.
  void PaintIntoOffscreen(HDC window_dc, const RECT& client, const RECT& paint);
  void SetHot(CControlUI* control);
  // Tells the system that |rect| (null: the whole window) needs painting, or
  // adds it to the open repaint batch.
  void InvalidateWindow(const RECT* rect);
  void EndRepaintBatch();
  // Sizes the window to the declared client size at the current DPI.
  void ApplyInitSize();

  HWND hwnd_ = nullptr;
  CControlUI* root_ = nullptr;
  std::map<std::wstring, CControlUI*> names_;
  std::vector<INotifyUI*> notifiers_;
  std::vector<IMessageFilterUI*> filters_;
  IQueryControlText* text_provider_ = nullptr;
  CControlUI* hot_ = nullptr;
  CControlUI* pushed_ = nullptr;
  CControlUI* focus_ = nullptr;
  bool show_focus_ = false;
  bool need_update_ = true;
  bool laying_out_ = false;  // within UpdateLayout
  int dpi_ = 96;
  bool high_contrast_ = false;
  bool tracking_mouse_ = false;
  SIZE init_size_ = {};
  RECT caption_ = {};
  // Off-screen bitmap the tree paints into before one blit to the window.
  toolkit::OffscreenBitmap offscreen_;
  // Open ScopedRepaintBatch objects, and what they gathered.
  int repaint_batches_ = 0;
  RECT batched_ = {};
  bool batched_whole_window_ = false;
  // What the off-screen bitmap does not show yet, in client coordinates: the
  // union of what the tree asked to repaint since the last paint. A paint the
  // system asks for elsewhere (the window mapped, uncovered) is a blit of the
  // bitmap, without painting the tree again.
  RECT stale_ = {};
  void MarkStale(const RECT& rect);
  void MarkAllStale();
};

#endif  // TRELLUNE_TOOLKIT_PAINT_MANAGER_UI_H_
