// Pictures in DIB sections, drawn by GDI and by GDI+ onto an opaque bitmap.
#include "toolkit/dib_picture.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "toolkit/testing/white_canvas.h"

namespace {

// Whether two 0xRRGGBB colours differ by at most one in every channel.
bool Close(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        1)
      return false;
  }
  return true;
}

TEST(DibPictureTest, GdiAndGdiplusBlendTheSamePixels) {
  ASSERT_TRUE(toolkit::EnsureGdiplus());
  // Premultiplied: opaque blue, half red, transparent.
  const uint32_t pixels[3] = {0xFF0000FFu, 0x80800000u, 0x00000000u};
  const uint32_t blended[3] = {0x0000FFu, 0xFF7F7Fu, 0xFFFFFFu};
  std::unique_ptr<toolkit::DibPicture> picture = toolkit::DibPicture::Create(3, 1);
  ASSERT_TRUE(picture);
  for (int x = 0; x < 3; ++x) picture->Row(0)[x] = pixels[x];
  picture->Seal();

  toolkit::testing::WhiteCanvas by_gdi(5, 3), by_gdiplus(5, 3);
  ASSERT_TRUE(picture->Draw(by_gdi.dc(), 1, 1));
  {
    Gdiplus::Graphics g(by_gdiplus.dc());
    ASSERT_NE(nullptr, picture->GdiplusBitmap());
    ASSERT_EQ(Gdiplus::Ok, g.DrawImage(picture->GdiplusBitmap(), 1, 1, 3, 1));
  }
  for (int x = 0; x < 3; ++x) {
    EXPECT_TRUE(Close(blended[x], by_gdi.At(1 + x, 1))) << x << ": " << std::hex << by_gdi.At(1 + x, 1);
    EXPECT_TRUE(Close(by_gdiplus.At(1 + x, 1), by_gdi.At(1 + x, 1))) << x;
  }
  // Nothing around the picture changed.
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(0xFFFFFFu, by_gdi.At(x, 0));
    EXPECT_EQ(0xFFFFFFu, by_gdi.At(x, 2));
  }
  EXPECT_EQ(0xFFFFFFu, by_gdi.At(0, 1));
  EXPECT_EQ(0xFFFFFFu, by_gdi.At(4, 1));
}

TEST(DibPictureTest, StartsTransparentDrawsOpaquePixelsExactlyAndRefusesNoSize) {
  EXPECT_FALSE(toolkit::DibPicture::Create(0, 4));
  EXPECT_FALSE(toolkit::DibPicture::Create(4, -1));
  std::unique_ptr<toolkit::DibPicture> picture = toolkit::DibPicture::Create(2, 2);
  ASSERT_TRUE(picture);
  // Starts transparent: drawing it changes nothing.
  toolkit::testing::WhiteCanvas canvas(2, 2);
  picture->Seal();
  ASSERT_TRUE(picture->Draw(canvas.dc(), 0, 0));
  EXPECT_EQ(0xFFFFFFu, canvas.At(0, 0));
  for (int y = 0; y < 2; ++y) {
    picture->Row(y)[0] = 0xFF102030u;
    picture->Row(y)[1] = 0xFF405060u;
  }
  picture->Seal();
  ASSERT_TRUE(picture->Draw(canvas.dc(), 0, 0));
  EXPECT_EQ(0x102030u, canvas.At(0, 1));
  EXPECT_EQ(0x405060u, canvas.At(1, 1));
}

// Area resampling: each new pixel is the share-weighted mean of the pixels
// it covers, channel by channel (alpha too), in both directions.
TEST(DibPictureTest, ResampledAveragesByAreaAcrossAndDown) {
  // 4 x 2: a black-and-white row over a transparent-and-red row.
  const uint32_t pixels[8] = {0xFF000000u, 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu,
                              0x00000000u, 0x00000000u, 0xFFFF0000u, 0xFFFF0000u};
  std::unique_ptr<toolkit::DibPicture> picture = toolkit::DibPicture::FromPixels(4, 2, pixels);
  ASSERT_TRUE(picture);
  struct Case {
    int width, height;
    std::vector<uint32_t> expected;  // top-down rows
  } cases[] = {
      // Halved across: pairs averaged.
      {2, 2, {0xFF808080u, 0xFF808080u, 0x00000000u, 0xFFFF0000u}},
      // Halved down: rows averaged (premultiplied: half-transparent red).
      {4, 1, {0x80000000u, 0x80808080u, 0xFF800000u, 0xFFFF8080u}},
      // Three quarters across: the outer pixels take a quarter of their
      // inner neighbour, the middle one half of each of its two.
      {3, 2, {0xFF404040u, 0xFF808080u, 0xFFBFBFBFu, 0x00000000u, 0x80800000u, 0xFFFF0000u}},
      // Doubled: each pixel twice, nothing mixed.
      {8, 2, {0xFF000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF000000u, 0xFF000000u,
              0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0, 0, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u,
              0xFFFF0000u}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<toolkit::DibPicture> resampled = picture->Resampled(c.width, c.height);
    ASSERT_TRUE(resampled);
    ASSERT_EQ(c.width, resampled->width());
    ASSERT_EQ(c.height, resampled->height());
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const uint32_t actual = resampled->Row(y)[x], expected = c.expected[y * c.width + x];
        EXPECT_TRUE(Close(actual, expected) && std::abs(static_cast<int>(actual >> 24) -
                                                        static_cast<int>(expected >> 24)) <= 1)
            << c.width << "x" << c.height << " at " << x << "," << y << ": " << std::hex << actual;
      }
    }
  }
}

}  // namespace
