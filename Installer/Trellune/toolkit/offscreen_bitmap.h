// The paint manager's back buffer: a memory DC with a 32-bit top-down DIB
// section selected into it, which the control tree paints into before one
// blit to the window. Owns both GDI objects and gives them back on Reset and
// destruction, the DC's original bitmap selected again first.
#ifndef TRELLUNE_TOOLKIT_OFFSCREEN_BITMAP_H_
#define TRELLUNE_TOOLKIT_OFFSCREEN_BITMAP_H_

#include <windows.h>

#include <stdint.h>

namespace toolkit {

class OffscreenBitmap {
 public:
  OffscreenBitmap() = default;
  ~OffscreenBitmap();
  OffscreenBitmap(const OffscreenBitmap&) = delete;
  OffscreenBitmap& operator=(const OffscreenBitmap&) = delete;

  // Makes a buffer of |width| x |height| (both > 0) compatible with
  // |reference|, zero-filled, dropping the one held before. Returns false,
  // and holds nothing, when either object cannot be made.
  bool Create(HDC reference, int width, int height);
  // Gives both objects back; afterwards nothing is held.
  void Reset();

  // The memory DC to paint into and blit from; null when nothing is held.
  HDC dc() const { return dc_; }
  // The buffer's size; 0 x 0 when nothing is held.
  SIZE size() const { return size_; }
  // Its pixels, 0xAARRGGBB, row 0 at the top, size().cx to a row; null when
  // nothing is held. Call GdiFlush before reading what GDI drew.
  uint32_t* pixels() const { return pixels_; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ original_ = nullptr;  // selected in |dc_| before |bitmap_|
  uint32_t* pixels_ = nullptr;
  SIZE size_ = {};
};

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_OFFSCREEN_BITMAP_H_
