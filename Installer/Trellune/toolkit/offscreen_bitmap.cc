#include "toolkit/offscreen_bitmap.h"

#include "toolkit/dib_picture.h"

namespace toolkit {

OffscreenBitmap::~OffscreenBitmap() { Reset(); }

bool OffscreenBitmap::Create(HDC reference, int width, int height) {
  Reset();
  if (width <= 0 || height <= 0) return false;
  // A top-down DIB, so that GDI+ and GDI draw onto the same pixels that the
  // blit copies, row 0 at the top.
  dc_ = CreateCompatibleDC(reference);
  bitmap_ = CreateTopDownDib(width, height, &pixels_);
  if (dc_ == nullptr || bitmap_ == nullptr) {
    Reset();
    return false;
  }
  original_ = SelectObject(dc_, bitmap_);
  size_ = SIZE{width, height};
  return true;
}

void OffscreenBitmap::Reset() {
  // The bitmap can only be deleted once no DC has it selected.
  if (dc_ != nullptr) {
    if (original_ != nullptr) SelectObject(dc_, original_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  original_ = nullptr;
  pixels_ = nullptr;
  size_ = SIZE{};
}

}  // namespace toolkit
