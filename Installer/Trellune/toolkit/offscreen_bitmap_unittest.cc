// The paint manager's back buffer: what it holds, and that it gives every GDI
// object back.
#include "toolkit/offscreen_bitmap.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

using toolkit::OffscreenBitmap;

// The bitmap selected in |dc|, which the buffer must have put there.
HGDIOBJ SelectedBitmap(HDC dc) { return GetCurrentObject(dc, OBJ_BITMAP); }

// With a null reference DC, Create must still give a memory DC whose selected bitmap is 5 by 3 at
// 32 bits per pixel; GetObjectW returns the bytes it filled, so anything short of a whole BITMAP
// fails here.
TEST(OffscreenBitmapTest, HoldsA32BitTopDownBufferOfTheAskedSize) {
  OffscreenBitmap buffer;
  ASSERT_TRUE(buffer.Create(nullptr, 5, 3));
  ASSERT_NE(nullptr, buffer.dc());
  EXPECT_EQ(5, buffer.size().cx);
  EXPECT_EQ(3, buffer.size().cy);
  BITMAP info = {};
  ASSERT_EQ(static_cast<int>(sizeof(info)), GetObjectW(SelectedBitmap(buffer.dc()), sizeof(info), &info));
  EXPECT_EQ(5, info.bmWidth);
  EXPECT_EQ(3, info.bmHeight);
  EXPECT_EQ(32, info.bmBitsPixel);
  // Zero-filled, and row 0 is the top: GDI's pixel (4, 0) is the fifth word.
  ASSERT_NE(nullptr, buffer.pixels());
  // Rows running bottom-up would put this pixel at word 2 * 5 + 4 = 14 instead of 4.
  EXPECT_EQ(0u, buffer.pixels()[4]);
  SetPixel(buffer.dc(), 4, 0, RGB(0x12, 0x34, 0x56));
  // GdiFlush makes the queued SetPixel reach the bits before they are read. A 32-bit DIB word
  // keeps blue in its low byte, so the word reads 0x123456 while the COLORREF is 0x563412; the top
  // byte is masked off because the test makes no claim on it.
  GdiFlush();
  EXPECT_EQ(0x123456u, buffer.pixels()[4] & 0xFFFFFFu);
}

// GetObjectType returns 0 for a handle that no longer names a GDI object, so each check shows that
// the DC and its bitmap were deleted: by a second Create, by Reset, and by the destructor.
TEST(OffscreenBitmapTest, RemakingResettingAndDestroyingGiveTheObjectsBack) {
  HDC first_dc;
  HGDIOBJ first_bitmap;
  HDC second_dc;
  HGDIOBJ second_bitmap;
  {
    OffscreenBitmap buffer;
    ASSERT_TRUE(buffer.Create(nullptr, 4, 4));
    first_dc = buffer.dc();
    first_bitmap = SelectedBitmap(first_dc);
    ASSERT_TRUE(buffer.Create(nullptr, 8, 2));
    EXPECT_EQ(8, buffer.size().cx);
    EXPECT_EQ(0, GetObjectType(first_dc));
    EXPECT_EQ(0, GetObjectType(first_bitmap));

    second_dc = buffer.dc();
    second_bitmap = SelectedBitmap(second_dc);
    buffer.Reset();
    EXPECT_EQ(nullptr, buffer.dc());
    EXPECT_EQ(nullptr, buffer.pixels());
    EXPECT_EQ(0, buffer.size().cx);
    EXPECT_EQ(0, GetObjectType(second_dc));
    EXPECT_EQ(0, GetObjectType(second_bitmap));

    // A fresh pair is made and its handles are kept, so that the checks after the block test what
    // the destructor freed.
    ASSERT_TRUE(buffer.Create(nullptr, 2, 2));
    second_dc = buffer.dc();
    second_bitmap = SelectedBitmap(second_dc);
  }
  EXPECT_EQ(0, GetObjectType(second_dc));
  EXPECT_EQ(0, GetObjectType(second_bitmap));
}

// A zero or negative side makes Create fail, and the failure still frees the 3 by 3 objects and
// leaves the buffer empty.
TEST(OffscreenBitmapTest, NoSizeHoldsNothing) {
  OffscreenBitmap buffer;
  ASSERT_TRUE(buffer.Create(nullptr, 3, 3));
  HDC held = buffer.dc();
  EXPECT_FALSE(buffer.Create(nullptr, 0, 3));
  EXPECT_EQ(nullptr, buffer.dc());
  EXPECT_EQ(0, GetObjectType(held));
  EXPECT_FALSE(buffer.Create(nullptr, 3, -1));
  EXPECT_EQ(nullptr, buffer.pixels());
}

}  // namespace
