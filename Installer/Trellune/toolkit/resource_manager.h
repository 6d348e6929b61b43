// Process-wide fonts, pictures and per-class default attributes of the skin,
// built from the resource list "res.xml" and from the files the layouts name.
// Used on the UI thread only.
#ifndef TRELLUNE_TOOLKIT_RESOURCE_MANAGER_H_
#define TRELLUNE_TOOLKIT_RESOURCE_MANAGER_H_

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "engine/util/scoped_win.h"
#include "toolkit/dib_picture.h"
#include "toolkit/gdiplus_include.h"
#include "toolkit/resource_list.h"

class CResourceManager {
 public:
  // The one instance; created on first use and kept for the whole run.
  static CResourceManager* GetInstance();

  // Reads the resource list |file| from the current resource source and
  // takes its fonts, pictures and defaults (added to what is there). Returns
  // false, changing nothing, when the file is missing or not well-formed; the
  // toolkit then runs with its built-in font and no defaults.
  bool LoadResource(const std::wstring& file);

  // Takes the entries of an already parsed list: its fonts (made at their
  // first use), its pictures (decoded now, with their 2x drawings when the
  // screen is above 96 DPI) and its defaults.
  void AddResources(const toolkit::ResourceList& list);

  // The font with |id|, or the default font for an unknown id or -1, at
  // |dpi| (the skin gives sizes at 96 DPI). Never null: without any font in
  // the list a built-in face is used. Owned here.
  Gdiplus::Font* GetFont(int id, int dpi = 96);

  // The GDI font of the skin font |id| (the default font for an unknown id
  // or -1) at |dpi|, made from the same description as GetFont's. Null when
  // the skin has no fonts: callers then draw with GetFont. Owned here.
  HFONT GetGdiFont(int id, int dpi = 96);

  // The picture in resource file |file|, decoded once and kept. Null when
  // the file is missing or no picture this toolkit or GDI+ can decode.
  // Owned here.
  toolkit::DibPicture* GetImage(const std::wstring& file);

  // The picture of |file| for a window at |dpi|: |file|'s size times
  // dpi / 96. A skin may draw a picture twice, "name.png" at 96 DPI and
  // "name@2x.png" at 192; the one used is the smallest that is at least as
  // large as needed (the 2x one above 96 DPI when the skin has it), drawn
  // as it is when it fits exactly, else resampled (by area) once and kept.
  // A small picture is never enlarged where a larger one exists. Null when
  // |file| itself cannot be had. Owned here.
  toolkit::DibPicture* GetImage(const std::wstring& file, int dpi);

  // Pictures made from the skin's pictures (scaled, put together), kept under
  // |key| so that they are made once: the one under |key| or null, and the
  // store, which takes |image| (null stores nothing) and returns it. The store
  // keeps a bounded number; Reset drops them with the pictures they come from.
  toolkit::DibPicture* FindDerivedImage(const std::wstring& key) const;
  toolkit::DibPicture* AddDerivedImage(const std::wstring& key,
                                       std::unique_ptr<toolkit::DibPicture> image);

  // The default attribute list of control class |control_class|, or null.
  const std::wstring* GetDefaultAttributes(const std::wstring& control_class) const;

  // Forgets every font, picture and default (a new skin is about to load).
  void Reset();

 private:
  CResourceManager();
  ~CResourceManager();
  Gdiplus::Font* MakeFont(const toolkit::FontSpec& spec, int dpi);
  // Drops the made fonts of font |id| at every DPI.
  void DropFonts(int id);

  std::map<int, toolkit::FontSpec> font_specs_;
  // Made fonts by FontKey (font id and DPI).
  std::map<int, std::unique_ptr<Gdiplus::Font>> fonts_;
  int default_font_id_ = -1;
  std::unique_ptr<Gdiplus::Font> builtin_font_;
  // Each GDI font is deleted when its entry goes.
  std::map<int, ScopedGdiObject<HFONT>> gdi_fonts_;
  std::map<std::wstring, std::unique_ptr<toolkit::DibPicture>> images_;
  std::map<std::wstring, std::unique_ptr<toolkit::DibPicture>> derived_images_;
  std::map<std::wstring, std::wstring> defaults_;
};

#endif  // TRELLUNE_TOOLKIT_RESOURCE_MANAGER_H_
