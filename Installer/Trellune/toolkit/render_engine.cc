#include "toolkit/render_engine.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "toolkit/dib_picture.h"
#include "toolkit/resource_manager.h"

namespace {

// The graphics that ScopedGdiTarget named, or null, and its clip while it
// is the target.
Gdiplus::Graphics* g_gdi_target = nullptr;
RECT g_gdi_clip = {};

Gdiplus::Rect ToGdiplusRect(const RECT& r) {
  return Gdiplus::Rect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// GDI access to the device context of |g| when it is the GDI target, clipped
// to the target's clip; inactive (dc() null) otherwise. The context's state
// is restored and handed back to GDI+ when the instance ends.
class GdiDrawing {
 public:
  explicit GdiDrawing(Gdiplus::Graphics& g) : g_(g) {
    if (&g != g_gdi_target) return;
    dc_ = g.GetHDC();
    if (dc_ == nullptr) return;
    saved_ = SaveDC(dc_);
    IntersectClipRect(dc_, g_gdi_clip.left, g_gdi_clip.top, g_gdi_clip.right, g_gdi_clip.bottom);
  }
  ~GdiDrawing() {
    if (dc_ == nullptr) return;
    if (saved_ != 0) RestoreDC(dc_, saved_);
    g_.ReleaseHDC(dc_);
  }
  GdiDrawing(const GdiDrawing&) = delete;
  GdiDrawing& operator=(const GdiDrawing&) = delete;

  HDC dc() const { return dc_; }

  // Fills |rect| with the opaque colour |argb| (its alpha is not used).
  void Fill(const RECT& rect, uint32_t argb) const {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    SetDCBrushColor(dc_, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    ::FillRect(dc_, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
  }

 private:
  Gdiplus::Graphics& g_;
  HDC dc_ = nullptr;
  int saved_ = 0;
};

bool IsOpaque(uint32_t argb) { return (argb >> 24) == 0xFF; }

// Anti-aliased text in |font| on |dc|, laid out as CRenderEngine::DrawText
// describes: one line (cut with an ellipsis when asked) or, with
// DT_WORDBREAK, lines broken at words and the block aligned as a whole. The
// text is never read for '&' prefixes.
void DrawGdiText(HDC dc, const RECT& rect, const std::wstring& text, uint32_t argb, HFONT font,
                 UINT style) {
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
  UINT flags = DT_NOPREFIX | (style & (DT_CENTER | DT_RIGHT));
  RECT box = rect;
  const int length = static_cast<int>(text.size());
  if (style & DT_WORDBREAK) {
    flags |= DT_WORDBREAK;
    if (style & (DT_VCENTER | DT_BOTTOM)) {
      // GDI aligns only single lines vertically: the block is measured and
      // placed here.
      RECT measured = rect;
      DrawTextW(dc, text.c_str(), length, &measured, flags | DT_CALCRECT);
      const int spare = (rect.bottom - rect.top) - (measured.bottom - measured.top);
      if (spare > 0) box.top += (style & DT_BOTTOM) ? spare : spare / 2;
    }
  } else {
    flags |= DT_SINGLELINE | (style & (DT_VCENTER | DT_BOTTOM | DT_END_ELLIPSIS));
  }
  DrawTextW(dc, text.c_str(), length, &box, flags);
}

Gdiplus::Color ToColor(uint32_t argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }

// A closed outline of |r| with corners of |radius|, as a polygon: each
// corner is a quarter circle sampled every 10 degrees. Built from points
// rather than arcs so that every GDI+ implementation fills it alike.
void AddRoundRect(Gdiplus::GraphicsPath& path, const Gdiplus::RectF& r, float radius) {
  float rad = std::min({radius, r.Width / 2, r.Height / 2});
  const float cx[4] = {r.X + rad, r.X + r.Width - rad, r.X + r.Width - rad, r.X + rad};
  const float cy[4] = {r.Y + rad, r.Y + rad, r.Y + r.Height - rad, r.Y + r.Height - rad};
  const float start[4] = {180, 270, 0, 90};
  std::vector<Gdiplus::PointF> points;
  for (int corner = 0; corner < 4; ++corner) {
    for (int step = 0; step <= 9; ++step) {
      float angle = (start[corner] + step * 10) * 3.14159265f / 180;
      points.emplace_back(cx[corner] + rad * std::cos(angle), cy[corner] + rad * std::sin(angle));
    }
  }
  path.AddPolygon(points.data(), static_cast<INT>(points.size()));
}

// The nine-cell picture for a destination of |width| x |height|: cell (col,
// row) of |picture| spans sx[col]..sx[col+1] x sy[row]..sy[row+1] and goes to
// dx[col]..dx[col+1] x dy[row]..dy[row+1] (relative to the destination),
// scaled by nearest-neighbour sampling so that nothing outside a cell is ever
// read and neighbouring cells meet without a seam. Cells of no size stay
// transparent. Null when a bitmap cannot be had.
std::unique_ptr<toolkit::DibPicture> ComposeCells(const toolkit::DibPicture& picture,
                                                  const int sx[4], const int sy[4],
                                                  const int dx[4], const int dy[4], int width,
                                                  int height) {
  std::unique_ptr<toolkit::DibPicture> composed = toolkit::DibPicture::Create(width, height);
  if (!composed) return nullptr;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const int sw = sx[col + 1] - sx[col], sh = sy[row + 1] - sy[row];
      const int dw = dx[col + 1] - dx[col], dh = dy[row + 1] - dy[row];
      if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
      for (int y = 0; y < dh; ++y) {
        const uint32_t* in = picture.Row(sy[row] + y * sh / dh) + sx[col];
        uint32_t* out = composed->Row(dy[row] + y) + dx[col];
        for (int x = 0; x < dw; ++x) out[x] = in[x * sw / dw];
      }
    }
  }
  composed->Seal();
  return composed;
}

// Fills |edges| with the four cell edges along one axis of a part running
// from |begin| to |end|, with corners |near_corner| and |far_corner|. The layout's numbers
// may be negative or larger than the part: each corner is clamped to what is
// left of the part, so every edge lies inside it and they never decrease.
void CellEdges(int begin, int end, long near_corner, long far_corner, int edges[4]) {
  const long extent = std::max(0, end - begin);
  const int near_size = static_cast<int>(std::clamp<long>(near_corner, 0, extent));
  const int far_size = static_cast<int>(std::clamp<long>(far_corner, 0, extent - near_size));
  edges[0] = begin;
  edges[1] = begin + near_size;
  edges[2] = end - far_size;
  edges[3] = end;
}

// Draws |picture| at |x|,|y| with GDI on the GDI target, else with GDI+.
bool DrawPicture(Gdiplus::Graphics& g, toolkit::DibPicture& picture, int x, int y) {
  {
    GdiDrawing gdi(g);
    if (gdi.dc() != nullptr && picture.Draw(gdi.dc(), x, y)) return true;
  }
  Gdiplus::Bitmap* view = picture.GdiplusBitmap();
  return view != nullptr &&
         g.DrawImage(view, x, y, picture.width(), picture.height()) == Gdiplus::Ok;
}

Gdiplus::RectF ToRectF(const RECT& r) {
  return Gdiplus::RectF(static_cast<float>(r.left), static_cast<float>(r.top),
                        static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
}

}  // namespace

CRenderEngine::ScopedGdiTarget::ScopedGdiTarget(Gdiplus::Graphics& g, const RECT& clip)
    : previous_target_(g_gdi_target), previous_clip_(g_gdi_clip) {
  g.SetClip(ToGdiplusRect(clip));
  g_gdi_target = &g;
  g_gdi_clip = clip;
}

CRenderEngine::ScopedGdiTarget::~ScopedGdiTarget() {
  g_gdi_target = previous_target_;
  g_gdi_clip = previous_clip_;
}

CRenderEngine::ScopedClip::ScopedClip(Gdiplus::Graphics& g, const RECT& rect)
    : g_(g), on_target_(&g == g_gdi_target) {
  if (on_target_) {
    previous_clip_ = g_gdi_clip;
    // An empty intersection leaves an empty rectangle: nothing is drawn.
    IntersectRect(&g_gdi_clip, &previous_clip_, &rect);
    g.SetClip(ToGdiplusRect(g_gdi_clip));
    return;
  }
  previous_region_ = std::make_unique<Gdiplus::Region>();
  g.GetClip(previous_region_.get());
  g.IntersectClip(ToGdiplusRect(rect));
}

CRenderEngine::ScopedClip::~ScopedClip() {
  if (on_target_) {
    g_gdi_clip = previous_clip_;
    g_.SetClip(ToGdiplusRect(previous_clip_));
  } else {
    g_.SetClip(previous_region_.get());
  }
}

void CRenderEngine::FillRect(Gdiplus::Graphics& g, const RECT& rect, uint32_t argb, int round) {
  if ((argb >> 24) == 0 || rect.right <= rect.left || rect.bottom <= rect.top) return;
  if (round <= 0 && IsOpaque(argb)) {
    GdiDrawing gdi(g);
    if (gdi.dc() != nullptr) {
      gdi.Fill(rect, argb);
      return;
    }
  }
  Gdiplus::SolidBrush brush(ToColor(argb));
  if (round <= 0) {
    g.FillRectangle(&brush, ToRectF(rect));
    return;
  }
  Gdiplus::GraphicsPath path;
  AddRoundRect(path, ToRectF(rect), static_cast<float>(round));
  Gdiplus::SmoothingMode old = g.GetSmoothingMode();
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.FillPath(&brush, &path);
  g.SetSmoothingMode(old);
}

void CRenderEngine::DrawBorder(Gdiplus::Graphics& g, const RECT& rect, uint32_t argb, int width,
                               int round) {
  if ((argb >> 24) == 0 || width <= 0) return;
  if (round <= 0 && IsOpaque(argb) && 2 * width < rect.right - rect.left &&
      2 * width < rect.bottom - rect.top) {
    GdiDrawing gdi(g);
    if (gdi.dc() != nullptr) {
      // The four sides, each |width| thick, inside |rect|.
      gdi.Fill(RECT{rect.left, rect.top, rect.right, rect.top + width}, argb);
      gdi.Fill(RECT{rect.left, rect.bottom - width, rect.right, rect.bottom}, argb);
      gdi.Fill(RECT{rect.left, rect.top + width, rect.left + width, rect.bottom - width}, argb);
      gdi.Fill(RECT{rect.right - width, rect.top + width, rect.right, rect.bottom - width}, argb);
      return;
    }
  }
  Gdiplus::Pen pen(ToColor(argb), static_cast<float>(width));
  float inset = width / 2.0f;
  Gdiplus::RectF r = ToRectF(rect);
  r.X += inset;
  r.Y += inset;
  r.Width -= width;
  r.Height -= width;
  if (r.Width <= 0 || r.Height <= 0) return;
  if (round <= 0) {
    g.DrawRectangle(&pen, r);
    return;
  }
  Gdiplus::GraphicsPath path;
  AddRoundRect(path, r, static_cast<float>(round));
  Gdiplus::SmoothingMode old = g.GetSmoothingMode();
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.DrawPath(&pen, &path);
  g.SetSmoothingMode(old);
}

bool CRenderEngine::DrawImage(Gdiplus::Graphics& g, const RECT& rect, const std::wstring& image,
                              int dpi) {
  if (image.empty()) return false;
  toolkit::ImageSpec spec;
  if (!toolkit::ParseImageSpec(image, &spec)) return false;
  return DrawImage(g, rect, spec, dpi);
}

bool CRenderEngine::DrawImage(Gdiplus::Graphics& g, const RECT& rect,
                              const toolkit::ImageSpec& spec, int dpi) {
  toolkit::DibPicture* picture = CResourceManager::GetInstance()->GetImage(spec.file, dpi);
  if (picture == nullptr) return false;
  // The picture is already at |dpi|: the picture description's numbers scale alike.
  const auto scaled = [dpi](const RECT& r) {
    return RECT{MulDiv(r.left, dpi, 96), MulDiv(r.top, dpi, 96), MulDiv(r.right, dpi, 96),
                MulDiv(r.bottom, dpi, 96)};
  };
  RECT src = {0, 0, picture->width(), picture->height()};
  if (spec.has_source) {
    const RECT source = scaled(spec.source);
    src.left = std::max<LONG>(src.left, source.left);
    src.top = std::max<LONG>(src.top, source.top);
    src.right = std::min<LONG>(src.right, source.right);
    src.bottom = std::min<LONG>(src.bottom, source.bottom);
  }
  RECT dst = rect;
  if (spec.has_dest) {
    const RECT dest = scaled(spec.dest);
    dst = RECT{rect.left + dest.left, rect.top + dest.top, rect.left + dest.right,
               rect.top + dest.bottom};
  }
  if (src.right <= src.left || src.bottom <= src.top || dst.right <= dst.left ||
      dst.bottom <= dst.top)
    return false;

  // Nine cells: corner sizes are kept, edges stretch along one axis, the
  // middle along both. Without corners this is one plain stretch. The cells
  // are put together once per picture part and size and drawn in one go:
  // stretched drawing is where GDI+ implementations place pixels differently,
  // and each drawing call costs more than the pixels.
  const RECT c = scaled(spec.corner);
  const int width = dst.right - dst.left, height = dst.bottom - dst.top;
  // The whole picture at its own size: drawn as it is.
  if (src.left == 0 && src.top == 0 && src.right == picture->width() &&
      src.bottom == picture->height() && width == picture->width() && height == picture->height())
    return DrawPicture(g, *picture, dst.left, dst.top);
  int sx[4], sy[4], dx[4], dy[4];
  CellEdges(src.left, src.right, c.left, c.right, sx);
  CellEdges(src.top, src.bottom, c.top, c.bottom, sy);
  CellEdges(0, width, c.left, c.right, dx);
  CellEdges(0, height, c.top, c.bottom, dy);
  // The key: the file name, then each number as two UTF-16 units (a key
  // only, never shown).
  std::wstring key = spec.file;
  key += L'|';
  for (long number : {src.left, src.top, src.right, src.bottom, c.left, c.top, c.right, c.bottom,
                      static_cast<long>(width), static_cast<long>(height)}) {
    const uint32_t bits = static_cast<uint32_t>(number);
    key += static_cast<wchar_t>(bits & 0xFFFF);
    key += static_cast<wchar_t>(bits >> 16);
  }
  CResourceManager* resources = CResourceManager::GetInstance();
  toolkit::DibPicture* composed = resources->FindDerivedImage(key);
  if (composed == nullptr) {
    composed = resources->AddDerivedImage(key, ComposeCells(*picture, sx, sy, dx, dy, width, height));
  }
  return composed != nullptr && DrawPicture(g, *composed, dst.left, dst.top);
}

void CRenderEngine::DrawText(Gdiplus::Graphics& g, const RECT& rect, const std::wstring& text,
                             uint32_t argb, int font_id, UINT style, int dpi) {
  if (text.empty() || (argb >> 24) == 0) return;
  if (IsOpaque(argb)) {
    GdiDrawing gdi(g);
    HFONT gdi_font =
        gdi.dc() != nullptr ? CResourceManager::GetInstance()->GetGdiFont(font_id, dpi) : nullptr;
    if (gdi_font != nullptr) {
      DrawGdiText(gdi.dc(), rect, text, argb, gdi_font, style);
      return;
    }
  }
  Gdiplus::Font* font = CResourceManager::GetInstance()->GetFont(font_id, dpi);
  if (font == nullptr) return;
  Gdiplus::StringFormat format;
  format.SetAlignment((style & DT_CENTER)  ? Gdiplus::StringAlignmentCenter
                      : (style & DT_RIGHT) ? Gdiplus::StringAlignmentFar
                                           : Gdiplus::StringAlignmentNear);
  format.SetLineAlignment((style & DT_VCENTER)  ? Gdiplus::StringAlignmentCenter
                          : (style & DT_BOTTOM) ? Gdiplus::StringAlignmentFar
                                                : Gdiplus::StringAlignmentNear);
  INT flags = 0;
  if (!(style & DT_WORDBREAK)) flags |= Gdiplus::StringFormatFlagsNoWrap;
  format.SetFormatFlags(flags);
  if (style & DT_END_ELLIPSIS) format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  Gdiplus::SolidBrush brush(ToColor(argb));
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  g.DrawString(text.c_str(), static_cast<INT>(text.size()), font, ToRectF(rect), &format, &brush);
}

void CRenderEngine::DrawCheckMark(Gdiplus::Graphics& g, const RECT& rect, uint32_t argb) {
  float w = static_cast<float>(rect.right - rect.left);
  float h = static_cast<float>(rect.bottom - rect.top);
  Gdiplus::PointF points[3] = {
      Gdiplus::PointF(rect.left + w * 0.22f, rect.top + h * 0.52f),
      Gdiplus::PointF(rect.left + w * 0.42f, rect.top + h * 0.72f),
      Gdiplus::PointF(rect.left + w * 0.78f, rect.top + h * 0.30f),
  };
  Gdiplus::Pen pen(ToColor(argb), std::max(1.5f, w / 8));
  pen.SetLineJoin(Gdiplus::LineJoinRound);
  pen.SetStartCap(Gdiplus::LineCapRound);
  pen.SetEndCap(Gdiplus::LineCapRound);
  Gdiplus::SmoothingMode old = g.GetSmoothingMode();
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.DrawLines(&pen, points, 3);
  g.SetSmoothingMode(old);
}

void CRenderEngine::DrawFocusRect(Gdiplus::Graphics& g, const RECT& rect, uint32_t argb, int dpi) {
  // One pixel two pixels inside at 96 DPI; whole pixels at any other.
  const float line = static_cast<float>(std::max(1, MulDiv(1, dpi, 96)));
  const float inset = static_cast<float>(MulDiv(2, dpi, 96)) + line / 2;
  Gdiplus::Pen pen(ToColor(argb), line);
  pen.SetDashStyle(Gdiplus::DashStyleDot);
  g.DrawRectangle(&pen, Gdiplus::RectF(rect.left + inset, rect.top + inset,
                                       rect.right - rect.left - 2 * inset,
                                       rect.bottom - rect.top - 2 * inset));
}
