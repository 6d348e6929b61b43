// Test helper: an opaque white 32-bit DIB section selected into a memory DC,
// the kind of bitmap the paint manager draws on, with its pixels readable.
#ifndef TRELLUNE_TOOLKIT_TESTING_WHITE_CANVAS_H_
#define TRELLUNE_TOOLKIT_TESTING_WHITE_CANVAS_H_

#include <windows.h>

#include <cstdint>

#include "toolkit/offscreen_bitmap.h"

namespace toolkit {
namespace testing {

class WhiteCanvas {
 public:
  WhiteCanvas(int width, int height) : width_(width) {
    buffer_.Create(nullptr, width, height);
    for (int i = 0; i < width * height; ++i) buffer_.pixels()[i] = 0xFFFFFFFFu;
  }
  HDC dc() const { return buffer_.dc(); }
  // The colour at |x|,|y| as 0xRRGGBB.
  uint32_t At(int x, int y) const {
    GdiFlush();
    return buffer_.pixels()[y * width_ + x] & 0xFFFFFFu;
  }

 private:
  int width_;
  OffscreenBitmap buffer_;
};

}  // namespace testing
}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_TESTING_WHITE_CANVAS_H_
