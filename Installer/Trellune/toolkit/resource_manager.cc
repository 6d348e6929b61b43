#include "toolkit/resource_manager.h"

#include <shlwapi.h>
#include <stdlib.h>
#include <string.h>

#include "engine/util/scoped_win.h"
#include "toolkit/png_decoder.h"
#include "toolkit/resource_source.h"

namespace toolkit {

bool EnsureGdiplus() {
  static const bool started = [] {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  }();
  return started;
}

}  // namespace toolkit

namespace {

// Decodes |bytes| into premultiplied pixels that GDI and GDI+ draw without
// conversion. Plain PNG pictures are decoded here; anything else goes
// through GDI+ and the system's codecs, which cost a good part of the
// wizard's start-up to load.
std::unique_ptr<toolkit::DibPicture> DecodePicture(const std::string& bytes) {
  if (bytes.empty() || !toolkit::EnsureGdiplus()) return nullptr;
  toolkit::DecodedPicture png;
  if (toolkit::DecodePng(bytes, &png) == toolkit::PngResult::kDecoded)
    return toolkit::DibPicture::FromPixels(png.width, png.height, png.pixels.data());
  // Declared first, so released after the bitmap that reads from it.
  ScopedComPtr<IStream> stream(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()),
                                                 static_cast<UINT>(bytes.size())));
  if (!stream) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> decoded(Gdiplus::Bitmap::FromStream(stream.get()));
  std::unique_ptr<toolkit::DibPicture> copy;
  if (decoded && decoded->GetLastStatus() == Gdiplus::Ok && decoded->GetWidth() > 0 &&
      decoded->GetHeight() > 0) {
    const INT width = static_cast<INT>(decoded->GetWidth());
    const INT height = static_cast<INT>(decoded->GetHeight());
    Gdiplus::Rect whole(0, 0, width, height);
    Gdiplus::BitmapData source;
    if (decoded->LockBits(&whole, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &source) ==
        Gdiplus::Ok) {
      copy = toolkit::DibPicture::Create(width, height);
      for (INT y = 0; copy && y < height; ++y) {
        memcpy(copy->Row(y),
               static_cast<const char*>(source.Scan0) + static_cast<ptrdiff_t>(y) * source.Stride,
               static_cast<size_t>(width) * sizeof(uint32_t));
      }
      if (copy) copy->Seal();
      decoded->UnlockBits(&source);
    }
  }
  return copy;
}

// The file of |file|'s 2x drawing: "name@2x.ext".
std::wstring DoubleSizeFile(std::wstring file) {
  const size_t dot = file.rfind(L'.');
  file.insert(dot == std::wstring::npos ? file.size() : dot, L"@2x");
  return file;
}

}  // namespace

CResourceManager* CResourceManager::GetInstance() {
  static CResourceManager* instance = new CResourceManager();  // kept for the run
  return instance;
}

CResourceManager::CResourceManager() = default;
CResourceManager::~CResourceManager() = default;

bool CResourceManager::LoadResource(const std::wstring& file) {
  std::string xml;
  if (!CResourceSource::ReadFile(file, &xml)) return false;
  toolkit::ResourceList list;
  if (!toolkit::ParseResourceList(xml, &list)) return false;
  AddResources(list);
  return true;
}

void CResourceManager::AddResources(const toolkit::ResourceList& list) {
  for (const toolkit::FontSpec& spec : list.fonts) {
    font_specs_[spec.id] = spec;
    DropFonts(spec.id);
    if (spec.is_default || default_font_id_ < 0) default_font_id_ = spec.id;
  }
  for (const auto& entry : list.defaults) defaults_[entry.first] = entry.second;
  // The listed pictures are decoded here, on the calling thread, before any
  // window is made; fonts are made at their first use. Both were prepared on
  // a thread of their own while the window was made, once: under Wine that
  // thread slowed the window's creation by more than the work it took over
  // (about 30 ms against under 10 on the wizard's first frame, measured).
  // Above 96 DPI the windows will draw the 2x pictures: those are decoded
  // up front too (a skin without them just has nothing more to read).
  int screen_dpi = 96;
  {
    ScopedGetDc screen(nullptr);
    if (screen.get() != nullptr) screen_dpi = GetDeviceCaps(screen.get(), LOGPIXELSY);
  }
  for (const std::wstring& file : list.images) {
    GetImage(file);
    if (screen_dpi > 96) GetImage(DoubleSizeFile(file));
  }
}

namespace {

// The key of font |id| at |dpi| in the tables of made fonts: the id above
// the DPI's 12 bits, so that one id's fonts sit side by side. (Skins number
// their fonts from 0 up, far below where this would overflow.)
int FontKey(int id, int dpi) { return id * 4096 + (dpi & 4095); }

// The LOGFONT the font of |spec| is created from.
LOGFONTW LogFontFor(const toolkit::FontSpec& spec) {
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

// |spec| with its pixel size at |dpi|.
toolkit::FontSpec FontAtDpi(toolkit::FontSpec spec, int dpi) {
  spec.size = MulDiv(spec.size, dpi, 96);
  return spec;
}

}  // namespace

void CResourceManager::DropFonts(int id) {
  fonts_.erase(fonts_.lower_bound(FontKey(id, 0)), fonts_.lower_bound(FontKey(id + 1, 0)));
  gdi_fonts_.erase(gdi_fonts_.lower_bound(FontKey(id, 0)),
                   gdi_fonts_.lower_bound(FontKey(id + 1, 0)));
}

Gdiplus::Font* CResourceManager::MakeFont(const toolkit::FontSpec& unscaled, int dpi) {
  if (!toolkit::EnsureGdiplus()) return nullptr;
  const toolkit::FontSpec spec = FontAtDpi(unscaled, dpi);
  // Built from a LOGFONT on the screen DC so that the system's font
  // substitution applies to the face name, as it does for GDI text.
  LOGFONTW logfont = LogFontFor(spec);
  std::unique_ptr<Gdiplus::Font> font;
  {
    ScopedGetDc screen(nullptr);
    font = std::make_unique<Gdiplus::Font>(screen.get(), &logfont);
  }
  if (font->GetLastStatus() != Gdiplus::Ok || !font->IsAvailable()) {
    INT style = (spec.bold ? Gdiplus::FontStyleBold : 0) | (spec.italic ? Gdiplus::FontStyleItalic : 0) |
                (spec.underline ? Gdiplus::FontStyleUnderline : 0);
    font = std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(),
                                           static_cast<Gdiplus::REAL>(spec.size), style,
                                           Gdiplus::UnitPixel);
    if (font->GetLastStatus() != Gdiplus::Ok) return nullptr;
  }
  Gdiplus::Font* raw = font.get();
  fonts_[FontKey(spec.id, dpi)] = std::move(font);
  return raw;
}

Gdiplus::Font* CResourceManager::GetFont(int id, int dpi) {
  auto spec = font_specs_.find(id);
  if (spec == font_specs_.end()) spec = font_specs_.find(default_font_id_);
  if (spec != font_specs_.end()) {
    auto made = fonts_.find(FontKey(spec->first, dpi));
    if (made != fonts_.end()) return made->second.get();
    if (Gdiplus::Font* font = MakeFont(spec->second, dpi)) return font;
  }
  if (!builtin_font_ && toolkit::EnsureGdiplus()) {
    builtin_font_ = std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(), 12.0f,
                                                    Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  }
  return builtin_font_.get();
}

HFONT CResourceManager::GetGdiFont(int id, int dpi) {
  auto spec = font_specs_.find(id);
  if (spec == font_specs_.end()) spec = font_specs_.find(default_font_id_);
  if (spec == font_specs_.end()) return nullptr;
  auto made = gdi_fonts_.find(FontKey(spec->first, dpi));
  if (made != gdi_fonts_.end()) return made->second.get();
  const LOGFONTW logfont = LogFontFor(FontAtDpi(spec->second, dpi));
  HFONT font = CreateFontIndirectW(&logfont);
  if (font == nullptr) return nullptr;
  gdi_fonts_[FontKey(spec->first, dpi)].Reset(font);
  return font;
}

toolkit::DibPicture* CResourceManager::GetImage(const std::wstring& file, int dpi) {
  toolkit::DibPicture* base = GetImage(file);
  if (base == nullptr || dpi == 96 || dpi < 1) return base;
  const int width = MulDiv(base->width(), dpi, 96);
  const int height = MulDiv(base->height(), dpi, 96);
  if (width < 1 || height < 1) return base;
  toolkit::DibPicture* source = base;
  if (dpi > 96) {
    if (toolkit::DibPicture* double_size = GetImage(DoubleSizeFile(file))) source = double_size;
  }
  if (source->width() == width && source->height() == height) return source;
  // The key: the file name and the DPI as one UTF-16 unit (a key only,
  // never shown; no number formatting, which would link a wide printf).
  std::wstring key = file;
  key += L'|';
  key += static_cast<wchar_t>(dpi & 0xFFFF);
  toolkit::DibPicture* resampled = FindDerivedImage(key);
  return resampled != nullptr ? resampled : AddDerivedImage(key, source->Resampled(width, height));
}

toolkit::DibPicture* CResourceManager::GetImage(const std::wstring& file) {
  auto found = images_.find(file);
  if (found != images_.end()) return found->second.get();
  std::string bytes;
  std::unique_ptr<toolkit::DibPicture> picture;
  if (CResourceSource::ReadFile(file, &bytes)) picture = DecodePicture(bytes);
  // A miss is kept too, so that a missing picture is not read at every paint.
  toolkit::DibPicture* raw = picture.get();
  images_[file] = std::move(picture);
  return raw;
}

toolkit::DibPicture* CResourceManager::FindDerivedImage(const std::wstring& key) const {
  auto found = derived_images_.find(key);
  return found != derived_images_.end() ? found->second.get() : nullptr;
}

toolkit::DibPicture* CResourceManager::AddDerivedImage(
    const std::wstring& key, std::unique_ptr<toolkit::DibPicture> image) {
  if (!image) return nullptr;
  // A skin asks for a handful of sizes; a window that keeps changing size
  // must not make the store grow without end.
  const size_t kMaxDerivedImages = 128;
  if (derived_images_.size() >= kMaxDerivedImages) derived_images_.clear();
  toolkit::DibPicture* raw = image.get();
  derived_images_[key] = std::move(image);
  return raw;
}

const std::wstring* CResourceManager::GetDefaultAttributes(const std::wstring& control_class) const {
  auto found = defaults_.find(control_class);
  return found == defaults_.end() ? nullptr : &found->second;
}

void CResourceManager::Reset() {
  font_specs_.clear();
  fonts_.clear();
  gdi_fonts_.clear();
  default_font_id_ = -1;
  derived_images_.clear();
  images_.clear();
  defaults_.clear();
}
