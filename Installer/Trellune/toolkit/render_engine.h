// Drawing primitives the controls paint with, on the paint manager's
// off-screen bitmap: filled and outlined (optionally rounded) rectangles,
// pictures with alpha and nine-grid scaling, and anti-aliased text in the
// skin's fonts. Drawing goes through GDI+; on the off-screen bitmap, what
// GDI draws to the same pixels (opaque square rectangles and outlines,
// prepared pictures) is drawn with GDI, which writes the pixels directly
// where GDI+ composes each call through a copy of its whole area.
#ifndef TRELLUNE_TOOLKIT_RENDER_ENGINE_H_
#define TRELLUNE_TOOLKIT_RENDER_ENGINE_H_

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/attribute_parser.h"
#include "toolkit/gdiplus_include.h"

class CRenderEngine {
 public:
  // While an instance lives, |g| is clipped to |clip| and drawing through
  // |g| may use GDI on |g|'s device context, within the same clip. |g| must
  // draw to a device context holding an opaque 32-bit DIB section, with no
  // transform: GDI ignores the alpha channel that GDI+ would blend against.
  // One at a time, on the UI thread; |g| outlives the instance, and its clip
  // changes only through ScopedClip meanwhile.
  class ScopedGdiTarget {
   public:
    ScopedGdiTarget(Gdiplus::Graphics& g, const RECT& clip);
    ~ScopedGdiTarget();
    ScopedGdiTarget(const ScopedGdiTarget&) = delete;
    ScopedGdiTarget& operator=(const ScopedGdiTarget&) = delete;

   private:
    Gdiplus::Graphics* previous_target_;
    RECT previous_clip_;
  };

  // Narrows |g|'s clip to its intersection with |rect| while the instance
  // lives and restores the clip it found when it ends. On the GDI target the
  // clip stays a known rectangle, so that neither GDI drawing nor the restore
  // has to ask GDI+ for it (which costs far more than the drawing itself).
  // Instances nest; |g| outlives them.
  class ScopedClip {
   public:
    ScopedClip(Gdiplus::Graphics& g, const RECT& rect);
    ~ScopedClip();
    ScopedClip(const ScopedClip&) = delete;
    ScopedClip& operator=(const ScopedClip&) = delete;

   private:
    Gdiplus::Graphics& g_;
    bool on_target_;
    RECT previous_clip_ = {};                        // on the GDI target
    std::unique_ptr<Gdiplus::Region> previous_region_;  // elsewhere
  };

  // Fills |rect| with |argb|; |round| > 0 rounds the corners with that
  // radius. A fully transparent colour draws nothing.
  static void FillRect(Gdiplus::Graphics& g, const RECT& rect, uint32_t argb, int round = 0);

  // Outlines the inside of |rect| with a |width| pixel line.
  static void DrawBorder(Gdiplus::Graphics& g, const RECT& rect, uint32_t argb, int width,
                         int round = 0);

  // Draws the picture that |spec| describes into |rect| (or into spec.dest
  // inside it) for a window at |dpi|. The description's numbers (source, corners,
  // dest) are written for 96 DPI and scale with |dpi|; the picture is the
  // skin's drawing for that DPI (see CResourceManager::GetImage). Corners in
  // spec.corner keep their (scaled) size; the middle parts stretch. Returns
  // false when the picture cannot be had.
  static bool DrawImage(Gdiplus::Graphics& g, const RECT& rect, const toolkit::ImageSpec& spec,
                        int dpi = 96);

  // Same, from an attribute value; an empty value draws nothing (false).
  static bool DrawImage(Gdiplus::Graphics& g, const RECT& rect, const std::wstring& image,
                        int dpi = 96);

  // Draws |text| in |rect| with the skin font |font_id| (-1: default) at
  // |dpi| and colour |argb|. |style| takes DT_LEFT/DT_CENTER/DT_RIGHT,
  // DT_TOP/DT_VCENTER/DT_BOTTOM, DT_SINGLELINE or DT_WORDBREAK and
  // DT_END_ELLIPSIS.
  static void DrawText(Gdiplus::Graphics& g, const RECT& rect, const std::wstring& text,
                       uint32_t argb, int font_id, UINT style, int dpi = 96);

  // A check mark inside |rect|, as the check box draws it without pictures.
  static void DrawCheckMark(Gdiplus::Graphics& g, const RECT& rect, uint32_t argb);

  // Dotted keyboard-focus outline just inside |rect|; its line and its
  // distance from the edge grow with |dpi|.
  static void DrawFocusRect(Gdiplus::Graphics& g, const RECT& rect, uint32_t argb, int dpi = 96);
};

#endif  // TRELLUNE_TOOLKIT_RENDER_ENGINE_H_
