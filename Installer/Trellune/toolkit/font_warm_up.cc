#include "toolkit/font_warm_up.h"

#include <system_error>

#include "toolkit/dib_picture.h"

namespace toolkit {

namespace {

// Latin letters, digits, the percent sign and the Chinese characters most
// frequent in the wizard's texts: enough to open the face, read its metrics
// and rasterise a first set of glyphs.
const wchar_t kSample[] = L"Pomerix 0123456789% 卸载向导正在删除文件完成是否确定数据恢复用户";

void WarmUp(const std::vector<FontSpec>& specs) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return;
  uint32_t* pixels = nullptr;
  HBITMAP bitmap = CreateTopDownDib(64, 16, &pixels);
  HGDIOBJ old_bitmap = bitmap ? SelectObject(dc, bitmap) : nullptr;
  const int length = static_cast<int>(wcslen(kSample));
  for (const FontSpec& spec : specs) {
    LOGFONTW logfont = LogFontFor(spec);
    HFONT font = CreateFontIndirectW(&logfont);
    if (font == nullptr) continue;
    HGDIOBJ old_font = SelectObject(dc, font);
    TEXTMETRICW metrics;
    GetTextMetricsW(dc, &metrics);
    ExtTextOutW(dc, 0, 0, 0, nullptr, kSample, length, nullptr);
    SelectObject(dc, old_font);
    DeleteObject(font);
  }
  if (old_bitmap) SelectObject(dc, old_bitmap);
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(dc);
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

FontWarmUp::~FontWarmUp() { Wait(); }

void FontWarmUp::Start(const std::vector<FontSpec>& specs) {
  if (started_ || specs.empty()) return;
  started_ = true;
  try {
    thread_ = std::thread(WarmUp, specs);
  } catch (const std::system_error&) {
    // No thread: the first paint loads the fonts itself.
  }
}

void FontWarmUp::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace toolkit
