/*
 * Holds pictures in 32-bit top-down DIB sections. CreateTopDownDib makes the section and hands out
 * its pixel pointer, Create wraps it in a DibPicture, and FromPixels and Resampled fill a new
 * picture and then call Seal. Seal records whether every alpha byte is 0xFF, and Draw reads that
 * to choose a plain copy or an alpha blend, so pixels written through Row need a later Seal. Draw
 * keeps a memory DC holding the section from its first call, and GdiplusBitmap wraps the same
 * memory; the destructor drops them in the reverse order.
 */
#include "toolkit/dib_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace toolkit {

HBITMAP CreateTopDownDib(int width, int height, uint32_t** pixels) {
  *pixels = nullptr;
  // Zero or negative sizes return before any GDI call, with *pixels left null.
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
  // A section without bits counts as a failure, so a caller never gets a bitmap with a null pixel
  // pointer.
  if (bitmap != nullptr && bits == nullptr) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  // *pixels is set only on success.
  if (bitmap != nullptr) *pixels = static_cast<uint32_t*>(bits);
  return bitmap;
}

std::unique_ptr<DibPicture> DibPicture::Create(int width, int height) {
  uint32_t* pixels = nullptr;
  HBITMAP bitmap = CreateTopDownDib(width, height, &pixels);
  if (bitmap == nullptr) return nullptr;
  // The constructor is private, so make_unique cannot reach it.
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
  // Copies width x height words with no row padding: for 4 x 2 that is 32 bytes, so |pixels| must
  // hold at least that many.
  std::memcpy(picture->pixels_, pixels, static_cast<size_t>(width) * height * sizeof(uint32_t));
  // Sets opaque_ from the copied pixels so Draw picks the right path.
  picture->Seal();
  return picture;
}

DibPicture::~DibPicture() {
  // The GDI+ view points into the section: it goes first.
  gdiplus_bitmap_.reset();
  if (dc_ != nullptr) {
    // The old bitmap goes back in first so that the section is no longer selected when
    // DeleteObject runs below.
    SelectObject(dc_, dc_old_bitmap_);
    DeleteDC(dc_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
}

void DibPicture::Seal() {
  // Multiplying in size_t keeps large sizes from overflowing int.
  const size_t count = static_cast<size_t>(width_) * height_;
  opaque_ = true;
  for (size_t i = 0; i < count; ++i) {
    // Stops at the first alpha below 0xFF; an all-opaque picture scans every pixel.
    if ((pixels_[i] >> 24) != 0xFF) {
      opaque_ = false;
      break;
    }
  }
}

namespace {

// Calls |add|(source index, weight) for every source pixel that pixel |i| of
// an axis resampled from |source| to |dest| pixels covers, with the share of
// each (the shares add up to one).
template <class Add>
void ForEachTap(int i, int source, int dest, Add add) {
  // Each new pixel spans |ratio| source pixels. Shrinking 4 to 3 gives ratio 4/3, so pixel 1
  // covers [1.333, 2.667): source 1 and 2, each overlapping by 0.667, each weight 0.5.
  const double ratio = static_cast<double>(source) / dest;
  const double begin = i * ratio, end = (i + 1) * ratio;
  // Clamped to the last source pixel in case rounding puts begin at or past |source|.
  const int first = std::min(source - 1, static_cast<int>(begin));
  // At least one tap per pixel. Growing 4 to 8 gives ratio 0.5, so pixel 3 covers [1.5, 2.0):
  // ceil(2.0) - 1 = 1, one tap on source 1, weight 0.5 / 0.5 = 1.
  const int last = std::max(first, std::min(source - 1, static_cast<int>(std::ceil(end)) - 1));
  for (int j = first; j <= last; ++j) {
    const double overlap = std::min(end, j + 1.0) - std::max(begin, static_cast<double>(j));
    // Negative overlaps from rounding become 0; dividing by ratio makes the shares add up to one.
    add(j, static_cast<float>(std::max(0.0, overlap) / ratio));
  }
}

// The taps of every pixel of an axis resampled from |source| to |dest|
// pixels, worked out once per axis rather than once per pixel: pixel i's
// are entries first[i] to first[i + 1] - 1 of index and weight.
struct AxisTaps {
  // Has dest + 1 entries, so first[i + 1] exists for every pixel i.
  std::vector<int> first;
  std::vector<int> index;
  std::vector<float> weight;
};

AxisTaps TapsFor(int source, int dest) {
  AxisTaps taps;
  taps.first.reserve(static_cast<size_t>(dest) + 1);
  for (int i = 0; i < dest; ++i) {
    taps.first.push_back(static_cast<int>(taps.index.size()));
    ForEachTap(i, source, dest, [&](int j, float weight) {
      taps.index.push_back(j);
      taps.weight.push_back(weight);
    });
  }
  // Closing entry: it ends the last pixel's range.
  taps.first.push_back(static_cast<int>(taps.index.size()));
  return taps;
}

}  // namespace

// Two separable passes: across into a float buffer of source height by new width, then down from
// it into the result, so rounding happens only once.
std::unique_ptr<DibPicture> DibPicture::Resampled(int width, int height) const {
  std::unique_ptr<DibPicture> result = Create(width, height);
  if (!result) return nullptr;
  // Across first, into four channels per pixel; premultiplied values stay
  // premultiplied under weighted sums.
  std::unique_ptr<float[]> across(new float[static_cast<size_t>(width) * height_ * 4]());
  // The buffer above is zero-initialised by its (), which the += below relies on.
  const AxisTaps across_taps = TapsFor(width_, width);
  for (int y = 0; y < height_; ++y) {
    const uint32_t* in = Row(y);
    float* out = &across[static_cast<size_t>(y) * width * 4];
    for (int x = 0; x < width; ++x, out += 4) {
      for (int tap = across_taps.first[x]; tap < across_taps.first[x + 1]; ++tap) {
        const uint32_t pixel = in[across_taps.index[tap]];
        const float weight = across_taps.weight[tap];
        for (int channel = 0; channel < 4; ++channel)
          out[channel] += weight * ((pixel >> (8 * channel)) & 0xFF);
      }
    }
  }
  const AxisTaps down_taps = TapsFor(height_, height);
  for (int y = 0; y < height; ++y) {
    uint32_t* out = result->Row(y);
    for (int x = 0; x < width; ++x) {
      float sum[4] = {};
      for (int tap = down_taps.first[y]; tap < down_taps.first[y + 1]; ++tap) {
        // Column x of the across row numbered by this tap.
        const float* in = &across[(static_cast<size_t>(down_taps.index[tap]) * width + x) * 4];
        const float weight = down_taps.weight[tap];
        for (int channel = 0; channel < 4; ++channel) sum[channel] += weight * in[channel];
      }
      uint32_t pixel = 0;
      for (int channel = 0; channel < 4; ++channel) {
        // Adding 0.5 before truncating rounds the non-negative sum to nearest; the clamp keeps
        // float error inside 0..255.
        const int value = static_cast<int>(sum[channel] + 0.5f);
        pixel |= static_cast<uint32_t>(std::min(255, std::max(0, value))) << (8 * channel);
      }
      out[x] = pixel;
    }
  }
  // Resampled alpha can drop below 0xFF at the edges of transparent areas, so opacity is checked
  // again.
  result->Seal();
  return result;
}

bool DibPicture::Draw(HDC dc, int x, int y) const {
  // Made lazily; dc_ is mutable so that a const Draw can create it and keep it.
  if (dc_ == nullptr) {
    dc_ = CreateCompatibleDC(nullptr);
    if (dc_ == nullptr) return false;
    dc_old_bitmap_ = SelectObject(dc_, bitmap_);
  }
  // SRCCOPY writes opaque pixels exactly, with no blend rounding.
  if (opaque_) return BitBlt(dc, x, y, width_, height_, dc_, 0, 0, SRCCOPY) != FALSE;
  // AC_SRC_ALPHA with constant alpha 255 blends by each pixel's own premultiplied alpha.
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return GdiAlphaBlend(dc, x, y, width_, height_, dc_, 0, 0, width_, height_, blend) != FALSE;
}

Gdiplus::Bitmap* DibPicture::GdiplusBitmap() {
  if (!gdiplus_bitmap_) {
    // Stride width * 4 and PARGB match the section's unpadded premultiplied rows; the bitmap wraps
    // the section's memory.
    auto view = std::make_unique<Gdiplus::Bitmap>(width_, height_, width_ * 4,
                                                  PixelFormat32bppPARGB,
                                                  reinterpret_cast<BYTE*>(pixels_));
    // A failed view is dropped, so the next call tries again.
    if (view->GetLastStatus() != Gdiplus::Ok) return nullptr;
    gdiplus_bitmap_ = std::move(view);
  }
  return gdiplus_bitmap_.get();
}

}  // namespace toolkit
