// Test helper: an opaque white 32-bit DIB section selected into a memory DC,
// the kind of bitmap the paint manager draws on, with its pixels readable.
#ifndef TRELLUNE_TOOLKIT_TESTING_WHITE_CANVAS_H_
#define TRELLUNE_TOOLKIT_TESTING_WHITE_CANVAS_H_

#include <windows.h>

#include <cstdint>

#include "toolkit/dib_picture.h"

namespace toolkit {
namespace testing {

class WhiteCanvas {
 public:
  WhiteCanvas(int width, int height) : width_(width) {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateTopDownDib(width, height, &bits_);
    old_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < width * height; ++i) bits_[i] = 0xFFFFFFFFu;
  }
  WhiteCanvas(const WhiteCanvas&) = delete;
  WhiteCanvas& operator=(const WhiteCanvas&) = delete;
  ~WhiteCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // The colour at |x|,|y| as 0xRRGGBB.
  uint32_t At(int x, int y) const {
    GdiFlush();
    return bits_[y * width_ + x] & 0xFFFFFFu;
  }

 private:
  int width_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

}  // namespace testing
}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_TESTING_WHITE_CANVAS_H_
