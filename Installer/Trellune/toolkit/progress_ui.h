// A horizontal progress bar: a track (background colour or picture) and a
// fill (foreground colour or picture) as wide as the value's share of the
// range.
#ifndef TRELLUNE_TOOLKIT_PROGRESS_UI_H_
#define TRELLUNE_TOOLKIT_PROGRESS_UI_H_

#include "toolkit/label_ui.h"

class CProgressUI : public CLabelUI {
 public:
  std::wstring GetClass() const override;

  int GetMinValue() const { return min_; }
  int GetMaxValue() const { return max_; }
  int GetValue() const { return value_; }
  // Changes the range; the value is kept as it is.
  void SetMinValue(int min);
  void SetMaxValue(int max);
  // Sets the value. A value equal to the current one, or outside
  // [minimum, maximum], leaves the bar unchanged; returns whether it changed.
  bool SetValue(int value);

  bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

 protected:
  void PaintStatusImage(Gdiplus::Graphics& g) override;
  void PaintBorder(Gdiplus::Graphics& g) override;

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  uint32_t fore_color_ = 0;
  std::wstring fore_image_;
};

#endif  // TRELLUNE_TOOLKIT_PROGRESS_UI_H_
