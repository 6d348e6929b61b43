#include "toolkit/dib_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

namespace {

// What one pixel of a resampled axis covers: the source pixels from |first|
// on with the share of each.
struct AxisTaps {
  int first = 0;
  std::vector<float> weights;
};

std::vector<AxisTaps> TapsFor(int source, int dest) {
  std::vector<AxisTaps> taps(static_cast<size_t>(dest));
  const double ratio = static_cast<double>(source) / dest;
  for (int i = 0; i < dest; ++i) {
    const double begin = i * ratio, end = (i + 1) * ratio;
    const int first = std::min(source - 1, static_cast<int>(begin));
    const int last = std::max(first, std::min(source - 1, static_cast<int>(std::ceil(end)) - 1));
    taps[i].first = first;
    for (int j = first; j <= last; ++j) {
      const double overlap = std::min(end, j + 1.0) - std::max(begin, static_cast<double>(j));
      taps[i].weights.push_back(static_cast<float>(std::max(0.0, overlap) / ratio));
    }
  }
  return taps;
}

}  // namespace

std::unique_ptr<DibPicture> DibPicture::Resampled(int width, int height) const {
  std::unique_ptr<DibPicture> result = Create(width, height);
  if (!result) return nullptr;
  const std::vector<AxisTaps> columns = TapsFor(width_, width);
  const std::vector<AxisTaps> rows = TapsFor(height_, height);
  // Across first, into four channels per pixel; premultiplied values stay
  // premultiplied under weighted sums.
  std::vector<float> across(static_cast<size_t>(width) * height_ * 4);
  for (int y = 0; y < height_; ++y) {
    const uint32_t* in = Row(y);
    float* out = &across[static_cast<size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x, out += 4) {
      const AxisTaps& tap = columns[x];
      for (size_t k = 0; k < tap.weights.size(); ++k) {
        const uint32_t pixel = in[tap.first + static_cast<int>(k)];
        for (int channel = 0; channel < 4; ++channel)
          out[channel] += tap.weights[k] * ((pixel >> (8 * channel)) & 0xFF);
      }
    }
  }
  for (int y = 0; y < height; ++y) {
    const AxisTaps& tap = rows[y];
    uint32_t* out = result->Row(y);
    for (int x = 0; x < width; ++x) {
      float sum[4] = {};
      for (size_t k = 0; k < tap.weights.size(); ++k) {
        const float* in = &across[(static_cast<size_t>(tap.first + k) * width + x) * 4];
        for (int channel = 0; channel < 4; ++channel) sum[channel] += tap.weights[k] * in[channel];
      }
      uint32_t pixel = 0;
      for (int channel = 0; channel < 4; ++channel) {
        const int value = static_cast<int>(std::lround(sum[channel]));
        pixel |= static_cast<uint32_t>(std::min(255, std::max(0, value))) << (8 * channel);
      }
      out[x] = pixel;
    }
  }
  result->Seal();
  return result;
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
