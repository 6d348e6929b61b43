#include "toolkit/dib_picture.h"

#include <cstring>

namespace toolkit {

HBITMAP CreateTopDownDib(int width, int height, uint32_t** pixels) {
  *pixels = nullptr;
  if (width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits == nullptr) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  if (bitmap != nullptr) *pixels = static_cast<uint32_t*>(bits);
  return bitmap;
}

std::unique_ptr<DibPicture> DibPicture::Create(int width, int height) {
  uint32_t* pixels = nullptr;
  HBITMAP bitmap = CreateTopDownDib(width, height, &pixels);
  if (bitmap == nullptr) return nullptr;
  std::unique_ptr<DibPicture> picture(new DibPicture());
  picture->width_ = width;
  picture->height_ = height;
  picture->bitmap_ = bitmap;
  picture->pixels_ = pixels;
  return picture;
}

std::unique_ptr<DibPicture> DibPicture::FromPixels(int width, int height,
                                                   const uint32_t* pixels) {
  std::unique_ptr<DibPicture> picture = Create(width, height);
  if (!picture) return nullptr;
  std::memcpy(picture->pixels_, pixels, static_cast<size_t>(width) * height * sizeof(uint32_t));
  picture->Seal();
  return picture;
}

DibPicture::~DibPicture() {
  // The GDI+ view points into the section: it goes first.
  gdiplus_bitmap_.reset();
  if (dc_ != nullptr) {
    SelectObject(dc_, dc_old_bitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

void DibPicture::Seal() {
  const size_t count = static_cast<size_t>(width_) * height_;
  opaque_ = true;
  for (size_t i = 0; i < count; ++i) {
    if ((pixels_[i] >> 24) != 0xFF) {
      opaque_ = false;
      break;
    }
  }
}

bool DibPicture::Draw(HDC dc, int x, int y) const {
  if (dc_ == nullptr) {
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_ == nullptr) return false;
    dc_old_bitmap_ = SelectObject(dc_, bitmap_);
  }
  if (opaque_) return BitBlt(dc, x, y, width_, height_, dc_, 0, 0, SRCCOPY) != FALSE;
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return GdiAlphaBlend(dc, x, y, width_, height_, dc_, 0, 0, width_, height_, blend) != FALSE;
}

Gdiplus::Bitmap* DibPicture::GdiplusBitmap() {
  if (!gdiplus_bitmap_) {
    auto view = std::make_unique<Gdiplus::Bitmap>(width_, height_, width_ * 4,
                                                  PixelFormat32bppPARGB,
                                                  reinterpret_cast<BYTE*>(pixels_));
    if (view->GetLastStatus() != Gdiplus::Ok) return nullptr;
    gdiplus_bitmap_ = std::move(view);
  }
  return gdiplus_bitmap_.get();
}

}  // namespace toolkit
