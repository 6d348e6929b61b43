#include "toolkit/skin_warm_up.h"

#include <memory>

#include "engine/util/scoped_win.h"
#include "toolkit/png_decoder.h"

namespace toolkit {

namespace {

// Latin letters, digits, the percent sign and the Chinese characters most
// frequent in the wizard's texts: enough to open the face, read its metrics
// and rasterise a first set of glyphs.
const wchar_t kSample[] = L"Pomerix 0123456789% 卸载向导正在删除文件完成是否确定数据恢复用户";

void WarmUpFonts(const std::vector<FontSpec>& specs) {
  ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dc) return;
  uint32_t* pixels = nullptr;
  ScopedGdiObject<HBITMAP> bitmap(CreateTopDownDib(64, 16, &pixels));
  ScopedSelectObject bitmap_selected(dc.get(), bitmap.get());
  const int length = static_cast<int>(wcslen(kSample));
  for (const FontSpec& spec : specs) {
    LOGFONTW logfont = LogFontFor(spec);
    ScopedGdiObject<HFONT> font(CreateFontIndirectW(&logfont));
    if (!font) continue;
    ScopedSelectObject font_selected(dc.get(), font.get());
    TEXTMETRICW metrics;
    GetTextMetricsW(dc.get(), &metrics);
    ExtTextOutW(dc.get(), 0, 0, 0, nullptr, kSample, length, nullptr);
  }
}

// Decodes |files| into |decoded|, in order; what is not a PNG this toolkit
// reads stays null.
void DecodePictures(std::vector<SkinWarmUp::PictureFile>& files,
                    SkinWarmUp::DecodedPictures* decoded) {
  for (SkinWarmUp::PictureFile& file : files) {
    DecodedPicture png;
    std::unique_ptr<DibPicture> picture;
    if (DecodePng(file.bytes, &png) == PngResult::kDecoded)
      picture = DibPicture::FromPixels(png.width, png.height, png.pixels.data());
    decoded->emplace_back(std::move(file.name), std::move(picture));
  }
}

}  // namespace

LOGFONTW LogFontFor(const FontSpec& spec) {
  LOGFONTW logfont = {};
  logfont.lfHeight = -spec.size;
  logfont.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
  logfont.lfItalic = spec.italic ? TRUE : FALSE;
  logfont.lfUnderline = spec.underline ? TRUE : FALSE;
  logfont.lfCharSet = DEFAULT_CHARSET;
  logfont.lfQuality = ANTIALIASED_QUALITY;
  lstrcpynW(logfont.lfFaceName, spec.face.c_str(), LF_FACESIZE);
  return logfont;
}

SkinWarmUp::~SkinWarmUp() { Wait(); }

bool SkinWarmUp::Start(const std::vector<FontSpec>& fonts, std::vector<PictureFile>* pictures) {
  if (started_ || (fonts.empty() && pictures->empty())) return false;
  std::shared_ptr<std::vector<PictureFile>> files;
  try {
    files = std::make_shared<std::vector<PictureFile>>();
  } catch (...) {
    return false;
  }
  files->swap(*pictures);
  try {
    thread_ = std::thread([this, fonts, files] {
      try {
        // Pictures first: the first paint draws the background before text.
        DecodePictures(*files, &decoded_);
        WarmUpFonts(fonts);
      } catch (...) {
        // Out of memory: what was not prepared loads at the first paint.
      }
    });
  } catch (...) {
    // No thread: the files go back to the caller.
    files->swap(*pictures);
    return false;
  }
  started_ = true;
  pictures_pending_ = true;
  return true;
}

void SkinWarmUp::Wait() {
  if (thread_.joinable()) thread_.join();
}

SkinWarmUp::DecodedPictures SkinWarmUp::TakePictures() {
  Wait();
  pictures_pending_ = false;
  return std::move(decoded_);
}

}  // namespace toolkit
