// Nine-cell pictures as the render engine draws them, read back pixel by pixel.
#include "toolkit/render_engine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "toolkit/attribute_parser.h"
#include "toolkit/gdiplus_include.h"
#include "toolkit/resource_manager.h"
#include "toolkit/resource_source.h"

namespace {

// A 3 x 3 picture, every pixel its own opaque colour, written as a 32-bit BMP
// into a resource folder of this test's own.
const uint32_t kColours[3][3] = {  // [row][col], 0xAARRGGBB
    {0xFF100000, 0xFF200000, 0xFF300000},
    {0xFF001000, 0xFF002000, 0xFF003000},
    {0xFF000010, 0xFF000020, 0xFF000030},
};

std::wstring WritePictureFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder =
      std::wstring(temp) + L"toolkit_render_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof(info);
  info.biWidth = 3;
  info.biHeight = -3;  // top-down
  info.biPlanes = 1;
  info.biBitCount = 32;
  info.biCompression = BI_RGB;
  BITMAPFILEHEADER header = {};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof(header) + sizeof(info);
  header.bfSize = header.bfOffBits + sizeof(kColours);
  HANDLE file = CreateFileW((folder + L"\\grid.bmp").c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, &header, sizeof(header), &written, nullptr);
  WriteFile(file, &info, sizeof(info), &written, nullptr);
  WriteFile(file, kColours, sizeof(kColours), &written, nullptr);
  CloseHandle(file);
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

}  // namespace
