// Parsing of layout attribute values (colours, rectangles, sizes, image
// descriptions, attribute lists) and the table type through which every
// control applies its attributes. Pure text handling, no Win32 calls beyond
// the RECT and SIZE types.
#ifndef TRELLUNE_TOOLKIT_ATTRIBUTE_PARSER_H_
#define TRELLUNE_TOOLKIT_ATTRIBUTE_PARSER_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace toolkit {

// One row of a control's attribute table: the attribute name and the
// function that applies a value to the control. Tables are searched by exact
// (case-sensitive) name.
template <class T>
struct AttributeEntry {
  const wchar_t* name;
  void (*apply)(T* target, const std::wstring& value);
};

// Applies |value| through the row named |name|. Returns false when the table
// has no such row (the caller then asks its base class).
template <class T, size_t N>
bool ApplyFromTable(const AttributeEntry<T> (&table)[N], T* target, const std::wstring& name,
                    const std::wstring& value) {
  for (const AttributeEntry<T>& entry : table) {
    if (name == entry.name) {
      entry.apply(target, value);
      return true;
    }
  }
  return false;
}

// "#AARRGGBB", "#RRGGBB" (opaque) or "0xAARRGGBB" to an ARGB value. Returns
// false, leaving |argb| alone, for anything else.
bool ParseColor(const std::wstring& text, uint32_t* argb);

// Decimal integer with optional sign; surrounding blanks allowed. Returns
// false for empty text, trailing garbage or overflow.
bool ParseInt(const std::wstring& text, int* value);

// "true"/"false" (also "1"/"0"); anything else is false.
bool ParseBool(const std::wstring& text);

// "l,t,r,b" with four integers. Returns false unless all four parse.
bool ParseRect(const std::wstring& text, RECT* rect);

// "cx,cy" with two integers. Returns false unless both parse.
bool ParseSize(const std::wstring& text, SIZE* size);

// Splits an attribute list written as in XML (name="value" name2='value2')
// into pairs, in order. Returns false for an unterminated quote or a name
// without "=" and a quoted value; |pairs| then holds those read before.
bool ParseAttributeList(const std::wstring& text,
                        std::vector<std::pair<std::wstring, std::wstring>>* pairs);

// How an image attribute asks for a picture: a resource file name, an
// optional part of the picture (source, in picture pixels), optional
// unstretched corners for nine-grid scaling, and an optional destination
// inside the control (dest, relative to the control's top-left corner).
struct ImageSpec {
  std::wstring file;
  bool has_source = false;
  RECT source = {};
  RECT corner = {};
  bool has_dest = false;
  RECT dest = {};
};

// Either a plain file name ("btn.png") or a list of file='..' source='..'
// corner='..' dest='..'. Returns false for an empty file name or a malformed
// rectangle.
bool ParseImageSpec(const std::wstring& text, ImageSpec* spec);

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_ATTRIBUTE_PARSER_H_
