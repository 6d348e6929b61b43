// Nine-cell pictures as the render engine draws them, read back pixel by pixel.
#include "toolkit/render_engine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/attribute_parser.h"
#include "toolkit/gdiplus_include.h"
#include "toolkit/resource_manager.h"
#include "toolkit/resource_source.h"
#include "toolkit/testing/white_canvas.h"

namespace {

// A 3 x 3 picture, every pixel its own opaque colour, written as a 32-bit BMP
// into a resource folder of this test's own.
const uint32_t kColours[3][3] = {  // [row][col], 0xAARRGGBB
    {0xFF100000, 0xFF200000, 0xFF300000},
    {0xFF001000, 0xFF002000, 0xFF003000},
    {0xFF000010, 0xFF000020, 0xFF000030},
};

// Writes |pixels| (|width| x |height|, top-down 0xAARRGGBB) as a 32-bit BMP.
void WriteBmp(const std::wstring& path, int width, int height, const uint32_t* pixels) {
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = width;
  info.biHeight = -height;  // top-down
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  const DWORD bytes = static_cast<DWORD>(width * height * 4);
  BITMAPFILEHEADER header = {};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof(header) + sizeof(info);
  header.bfSize = header.bfOffBits + bytes;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, &header, sizeof(header), &written, nullptr);
  WriteFile(file, &info, sizeof(info), &written, nullptr);
  WriteFile(file, pixels, bytes, &written, nullptr);
  CloseHandle(file);
}

// The folder with "grid.bmp" (kColours); "pic.bmp", 2 x 2 red, with its 2x
// drawing "pic@2x.bmp", 4 x 4 blue; and "lone.bmp", 2 x 2 green, without one.
// The single colour of each picture that WritePictureFolder writes.
constexpr uint32_t kPicColour = 0xFFFF0000u;     // pic.bmp, 2 x 2
constexpr uint32_t kPic2xColour = 0xFF0000FFu;   // pic@2x.bmp, 4 x 4
constexpr uint32_t kLoneColour = 0xFF00FF00u;    // lone.bmp, 2 x 2, without a 2x drawing

std::wstring WritePictureFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"toolkit_render_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  WriteBmp(folder + L"\\grid.bmp", 3, 3, &kColours[0][0]);
  const std::vector<uint32_t> red(4, kPicColour), blue(16, kPic2xColour), green(4, kLoneColour);
  WriteBmp(folder + L"\\pic.bmp", 2, 2, red.data());
  WriteBmp(folder + L"\\pic@2x.bmp", 4, 4, blue.data());
  WriteBmp(folder + L"\\lone.bmp", 2, 2, green.data());
  return folder;
}

// Which source cell a destination pixel of a |width| x |height| drawing with
// one-pixel corners comes from.
int Cell(int at, int size) { return at == 0 ? 0 : (at == size - 1 ? 2 : 1); }

TEST(RenderEngineTest, NineCellPictureKeepsCornersAndStretchesTheRest) {
  ASSERT_TRUE(toolkit::EnsureGdiplus());
  CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_FILE);
  CResourceSource::SetResourcePath(WritePictureFolder());
  CResourceManager::GetInstance()->Reset();
  toolkit::ImageSpec spec;
  ASSERT_TRUE(toolkit::ParseImageSpec(L"file='grid.bmp' corner='1,1,1,1'", &spec));

  struct Drawing {
    RECT rect;
  };
  // Two sizes, the first drawn twice at different places (the second time
  // from the kept composition).
  const Drawing drawings[] = {{{2, 3, 9, 8}}, {{10, 1, 17, 6}}, {{1, 10, 5, 14}}};
  Gdiplus::Bitmap target(20, 16, PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics g(&target);
    g.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    for (const Drawing& drawing : drawings)
      ASSERT_TRUE(CRenderEngine::DrawImage(g, drawing.rect, spec));
  }
  for (const Drawing& drawing : drawings) {
    const int width = drawing.rect.right - drawing.rect.left;
    const int height = drawing.rect.bottom - drawing.rect.top;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        Gdiplus::Color colour;
        target.GetPixel(drawing.rect.left + x, drawing.rect.top + y, &colour);
        EXPECT_EQ(kColours[Cell(y, height)][Cell(x, width)], colour.GetValue())
            << "at " << x << "," << y << " of the drawing at " << drawing.rect.left << ","
            << drawing.rect.top;
      }
    }
  }
  // Nothing drawn outside the drawings.
  Gdiplus::Color outside;
  target.GetPixel(0, 0, &outside);
  EXPECT_EQ(0u, outside.GetValue());
  CResourceManager::GetInstance()->Reset();
}

// A picture for a window's DPI: its own size times dpi / 96, from the 2x
// drawing whenever the DPI is above 96 and the skin has one (never the 1x one
// enlarged), the 2x drawing itself at 192, and the 1x one enlarged only when
// nothing larger exists.
TEST(RenderEngineTest, PictureForDpiIsTheNearestLargerDrawing) {
  ASSERT_TRUE(toolkit::EnsureGdiplus());
  CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_FILE);
  CResourceSource::SetResourcePath(WritePictureFolder());
  CResourceManager* resources = CResourceManager::GetInstance();
  resources->Reset();
  // The colour says which drawing the picture was made from.
  struct Case {
    const wchar_t* file;
    int dpi;
    int size;
    uint32_t colour;
    const wchar_t* same_as;  // the file whose own picture it is, if any
  } cases[] = {
      {L"pic.bmp", 96, 2, kPicColour, L"pic.bmp"},
      {L"pic.bmp", 120, 3, kPic2xColour, nullptr},  // 2.5 rounds up
      {L"pic.bmp", 144, 3, kPic2xColour, nullptr},
      {L"pic.bmp", 192, 4, kPic2xColour, L"pic@2x.bmp"},
      {L"pic.bmp", 288, 6, kPic2xColour, nullptr},
      {L"lone.bmp", 192, 4, kLoneColour, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " at " << c.dpi);
    toolkit::DibPicture* picture = resources->GetImage(c.file, c.dpi);
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(c.size, picture->width());
    EXPECT_EQ(c.size, picture->height());
    for (int y = 0; y < picture->height(); ++y) {
      for (int x = 0; x < picture->width(); ++x) EXPECT_EQ(c.colour, picture->Row(y)[x]);
    }
    if (c.same_as != nullptr) {
      EXPECT_EQ(resources->GetImage(c.same_as), picture);
    }
    // Asked again: the same picture, made once.
    EXPECT_EQ(picture, resources->GetImage(c.file, c.dpi));
  }
  EXPECT_EQ(nullptr, resources->GetImage(L"missing.bmp", 192));
  resources->Reset();
}

// A nine-cell picture at 150 %: its corners, source part and destination are
// written for 96 DPI and scale with the picture.
TEST(RenderEngineTest, NineCellNumbersScaleWithDpi) {
  ASSERT_TRUE(toolkit::EnsureGdiplus());
  CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_FILE);
  CResourceSource::SetResourcePath(WritePictureFolder());
  CResourceManager::GetInstance()->Reset();
  toolkit::ImageSpec spec;
  // The whole grid as a source part, one-pixel corners, placed 2 pixels in.
  ASSERT_TRUE(toolkit::ParseImageSpec(
      L"file='grid.bmp' source='0,0,3,3' corner='1,1,1,1' dest='2,2,8,10'", &spec));
  Gdiplus::Bitmap target(20, 20, PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics g(&target);
    ASSERT_TRUE(CRenderEngine::DrawImage(g, RECT{0, 0, 20, 20}, spec, 192));
  }
  // At 200 %: the grid is enlarged to 6 x 6 (there is no 2x drawing; each
  // pixel becomes four), the source part is all of it, the destination is
  // 4,4 .. 16,20 and the corners are two pixels.
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      Gdiplus::Color colour;
      target.GetPixel(x, y, &colour);
      uint32_t expected = 0;
      if (x >= 4 && x < 16 && y >= 4)
        expected = kColours[y < 6 ? 0 : (y >= 18 ? 2 : 1)][x < 6 ? 0 : (x >= 14 ? 2 : 1)];
      EXPECT_EQ(expected, colour.GetValue()) << "at " << x << "," << y;
    }
  }
  CResourceManager::GetInstance()->Reset();
}

// On the paint manager's kind of bitmap the engine draws opaque rectangles,
// outlines, pictures and text with GDI: the pixels are those GDI+ would give
// (rectangles exactly where they are asked for), only inside the clip, and
// colours with alpha still blend.
TEST(RenderEngineTest, GdiTargetDrawsExactPixelsInsideTheClip) {
  ASSERT_TRUE(toolkit::EnsureGdiplus());
  CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_FILE);
  CResourceSource::SetResourcePath(WritePictureFolder());
  CResourceManager* resources = CResourceManager::GetInstance();
  resources->Reset();
  toolkit::ResourceList list;
  toolkit::FontSpec font;
  font.id = 0;
  font.face = L"Tahoma";
  font.size = 14;
  font.is_default = true;
  list.fonts.push_back(font);
  resources->AddResources(list);
  toolkit::ImageSpec spec;
  ASSERT_TRUE(toolkit::ParseImageSpec(L"file='grid.bmp' corner='1,1,1,1'", &spec));

  const int kWidth = 64, kHeight = 40, kClipRight = 48;
  toolkit::testing::WhiteCanvas canvas(kWidth, kHeight);
  {
    Gdiplus::Graphics g(canvas.dc());
    g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    CRenderEngine::ScopedGdiTarget target(g, RECT{0, 0, kClipRight, kHeight});
    {
      // A nested clip holds for GDI and GDI+ drawing alike, and ends with
      // its scope.
      CRenderEngine::ScopedClip inner(g, RECT{24, 2, 30, 20});
      CRenderEngine::FillRect(g, RECT{22, 2, 34, 8}, 0xFF445566u);
      CRenderEngine::FillRect(g, RECT{22, 10, 34, 14}, 0x80000000u);
    }
    CRenderEngine::FillRect(g, RECT{32, 14, 36, 18}, 0xFF778899u);
    CRenderEngine::FillRect(g, RECT{2, 2, 12, 10}, 0xFF336699u);
    // Crosses the clip's right edge.
    CRenderEngine::DrawBorder(g, RECT{40, 2, 60, 12}, 0xFF112233u, 2);
    ASSERT_TRUE(CRenderEngine::DrawImage(g, RECT{2, 14, 9, 19}, spec));
    CRenderEngine::FillRect(g, RECT{14, 2, 20, 6}, 0x80FF0000u);
    CRenderEngine::DrawText(g, RECT{20, 22, 60, 40}, L"HHHHHH", 0xFF000000u, 0,
                            DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  }
  // The fill and the outline: exactly their pixels; the outline's right part
  // is outside the clip.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t expected = 0xFFFFFFu;
      if (x >= 2 && x < 12 && y >= 2 && y < 10) expected = 0x336699u;
      const bool in_outline = x >= 40 && x < 60 && y >= 2 && y < 12;
      const bool in_hole = x >= 42 && x < 58 && y >= 4 && y < 10;
      if (in_outline && !in_hole && x < kClipRight) expected = 0x112233u;
      if (x >= 24 && x < 30 && y >= 2 && y < 8) expected = 0x445566u;
      if (x >= 32 && x < 36 && y >= 14 && y < 18) expected = 0x778899u;
      if ((x >= 2 && x < 9 && y >= 14 && y < 19) || (x >= 14 && x < 20 && y < 6) ||
          (x >= 24 && x < 30 && y >= 10 && y < 14) || (x >= 20 && y >= 22))
        continue;  // the picture, the blends and the text: below
      ASSERT_EQ(expected, canvas.At(x, y)) << "at " << x << "," << y;
    }
  }
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(kColours[Cell(y, 5)][Cell(x, 7)] & 0xFFFFFFu, canvas.At(2 + x, 14 + y))
          << "picture at " << x << "," << y;
    }
  }
  // Half red over white.
  const uint32_t blend = canvas.At(16, 4);
  EXPECT_EQ(0xFFu, blend >> 16);
  EXPECT_NEAR(0x7F, static_cast<int>((blend >> 8) & 0xFF), 1);
  // Half black over white, inside the nested clip only (the loop above saw
  // white beside it).
  for (int y = 10; y < 14; ++y) {
    for (int x = 24; x < 30; ++x)
      EXPECT_NEAR(0x7F, static_cast<int>(canvas.At(x, y) & 0xFF), 1) << "at " << x << "," << y;
  }
  // The text left dark pixels in its box, none past the clip.
  int dark = 0;
  for (int y = 22; y < kHeight; ++y) {
    for (int x = 20; x < kWidth; ++x) {
      const bool is_dark = (canvas.At(x, y) & 0xFF) < 0x80;
      if (x >= kClipRight) {
        EXPECT_FALSE(is_dark) << "text outside the clip at " << x << "," << y;
      }
      dark += is_dark;
    }
  }
  EXPECT_GT(dark, 20);
  resources->Reset();
}

// Corners outside 0..the picture's (or the drawing's) extent are clamped:
// nothing is read before or past a row of the picture, nothing written
// outside the drawing. A negative corner counts as none; a corner wider than
// the picture takes all of it, and the drawing part past it stays empty.
TEST(RenderEngineTest, OutOfRangeCornersAreClamped) {
  ASSERT_TRUE(toolkit::EnsureGdiplus());
  CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_FILE);
  CResourceSource::SetResourcePath(WritePictureFolder());
  CResourceManager::GetInstance()->Reset();
  const int kWidth = 7, kHeight = 5;
  // The 3 x 3 picture stretched over the whole 7 x 5 drawing.
  auto plain = [](int x, int y) -> uint32_t { return kColours[y * 3 / kHeight][x * 3 / kWidth]; };
  // The picture stretched over the top-left 4 x 4 only.
  auto corner_only = [](int x, int y) -> uint32_t {
    return x < 4 && y < 4 ? kColours[y * 3 / 4][x * 3 / 4] : 0u;
  };
  const struct {
    const wchar_t* corner;
    uint32_t (*expected)(int x, int y);
  } cases[] = {
      {L"-1,-1,-1,-1", plain},
      {L"-5,0,-2,-9", plain},
      {L"0,0,9,0", plain},   // wider than the picture and the drawing
      {L"0,8,0,0", plain},   // taller than both
      {L"4,4,4,4", corner_only},
  };
  for (const auto& c : cases) {
    toolkit::ImageSpec spec;
    ASSERT_TRUE(toolkit::ParseImageSpec(
        std::wstring(L"file='grid.bmp' corner='") + c.corner + L"'", &spec))
        << c.corner;
    // A margin of one pixel all round shows writes outside the drawing.
    Gdiplus::Bitmap target(kWidth + 2, kHeight + 2, PixelFormat32bppPARGB);
    {
      Gdiplus::Graphics g(&target);
      ASSERT_TRUE(CRenderEngine::DrawImage(g, RECT{1, 1, 1 + kWidth, 1 + kHeight}, spec))
          << c.corner;
    }
    for (int y = -1; y <= kHeight; ++y) {
      for (int x = -1; x <= kWidth; ++x) {
        const bool inside = x >= 0 && x < kWidth && y >= 0 && y < kHeight;
        Gdiplus::Color colour;
        target.GetPixel(1 + x, 1 + y, &colour);
        EXPECT_EQ(inside ? c.expected(x, y) : 0u, colour.GetValue())
            << "corner " << c.corner << " at " << x << "," << y;
      }
    }
  }
  CResourceManager::GetInstance()->Reset();
}

}  // namespace
