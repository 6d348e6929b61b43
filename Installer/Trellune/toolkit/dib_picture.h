// A picture held in a 32-bit top-down DIB section with premultiplied alpha,
// so that GDI can draw it (an alpha blend, or a plain copy when it is
// opaque) and GDI+ can draw the same pixels through a bitmap over them.
// Made and filled on any one thread (the skin warm-up decodes pictures on its
// own), then drawn on the UI thread only.
#ifndef TRELLUNE_TOOLKIT_DIB_PICTURE_H_
#define TRELLUNE_TOOLKIT_DIB_PICTURE_H_

#include <windows.h>

#include <cstdint>
#include <memory>

#include "toolkit/gdiplus_include.h"

namespace toolkit {

// A 32-bit top-down DIB section of |width| x |height| (both > 0); its pixels
// (0xAARRGGBB, row 0 at the top, zero-filled) are stored at *|pixels|. Null
// on failure. The caller deletes it with DeleteObject.
HBITMAP CreateTopDownDib(int width, int height, uint32_t** pixels);

class DibPicture {
 public:
  // A picture of |width| x |height| (both > 0), every pixel transparent.
  // Null when the bitmap cannot be had.
  static std::unique_ptr<DibPicture> Create(int width, int height);

  // A picture holding a copy of |pixels|: |height| top-down rows of |width|
  // premultiplied 0xAARRGGBB values, without padding. Null as for Create.
  static std::unique_ptr<DibPicture> FromPixels(int width, int height, const uint32_t* pixels);

  DibPicture(const DibPicture&) = delete;
  DibPicture& operator=(const DibPicture&) = delete;
  ~DibPicture();

  int width() const { return width_; }
  int height() const { return height_; }

  // Row |y| (0 = top) of premultiplied 0xAARRGGBB pixels, |width| long.
  // After writing, call Seal before the picture is drawn.
  uint32_t* Row(int y) { return pixels_ + static_cast<size_t>(y) * width_; }
  const uint32_t* Row(int y) const { return pixels_ + static_cast<size_t>(y) * width_; }

  // Notes whether every pixel is opaque: such a picture is copied rather
  // than blended.
  void Seal();
  // Whether Seal found every pixel opaque.
  bool opaque() const { return opaque_; }

  // A copy of the picture at |width| x |height| (both > 0): each new pixel
  // is the area-weighted average of the pixels it covers, so a picture
  // shrinks without losing thin lines and grows without a seam. Null as for
  // Create.
  std::unique_ptr<DibPicture> Resampled(int width, int height) const;

  // Draws the whole picture with its top-left corner at |x|,|y| of |dc|
  // with GDI, blended by alpha (copied when opaque). |dc|'s clipping
  // applies. False when GDI fails.
  bool Draw(HDC dc, int x, int y) const;

  // The GDI+ view of the pixels, made on first use and owned here; null when
  // GDI+ cannot make it.
  Gdiplus::Bitmap* GdiplusBitmap();

 private:
  DibPicture() = default;

  int width_ = 0;
  int height_ = 0;
  HBITMAP bitmap_ = nullptr;
  uint32_t* pixels_ = nullptr;  // owned by |bitmap_|
  // A memory DC holding |bitmap_|, made at the first Draw and kept: a
  // window's first frame draws a dozen pictures.
  mutable HDC dc_ = nullptr;
  mutable HGDIOBJ dc_old_bitmap_ = nullptr;
  bool opaque_ = false;
  std::unique_ptr<Gdiplus::Bitmap> gdiplus_bitmap_;
};

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_DIB_PICTURE_H_
