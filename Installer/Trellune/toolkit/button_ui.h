// A push button: a label with normal, hover, pressed, focused and disabled
// looks (pictures or colours) that sends "click" when it is pressed and
// released with the mouse over it, or when Space is pressed while it has
// the keyboard focus.
#ifndef TRELLUNE_TOOLKIT_BUTTON_UI_H_
#define TRELLUNE_TOOLKIT_BUTTON_UI_H_

#include "toolkit/label_ui.h"

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  std::wstring GetClass() const override;
  bool IsFocusable() const override { return true; }
  bool IsMouseActive() const override { return true; }
  void DoEvent(TEventUI& event) override;
  // Sends "click" (when visible and enabled). Returns false otherwise.
  bool Activate() override;
  void SetEnabled(bool enabled) override;
  bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

  bool IsHot() const { return hot_; }
  bool IsPushed() const { return pushed_; }

 protected:
  void PaintBkColor(Gdiplus::Graphics& g) override;
  void PaintStatusImage(Gdiplus::Graphics& g) override;
  void PaintText(Gdiplus::Graphics& g) override;
  void PaintBorder(Gdiplus::Graphics& g) override;

  bool hot_ = false;
  bool pushed_ = false;
  std::wstring normal_image_;
  std::wstring hot_image_;
  std::wstring pushed_image_;
  std::wstring focused_image_;
  std::wstring disabled_image_;
  uint32_t hot_bk_color_ = 0;
  uint32_t pushed_bk_color_ = 0;
  uint32_t disabled_bk_color_ = 0;
  uint32_t hot_text_color_ = 0;
  uint32_t pushed_text_color_ = 0;
  uint32_t focused_border_color_ = 0;
};

#endif  // TRELLUNE_TOOLKIT_BUTTON_UI_H_
