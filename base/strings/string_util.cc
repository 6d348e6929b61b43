/*
 * Classifies white space, trims, lowercases and tests prefixes for narrow and wide strings. Both
 * trim functions share TrimView and differ only in the white-space test they pass to it.
 */
#include "base/strings/string_util.h"

#include <cwctype>

namespace base {

bool IsWideWhitespace(wchar_t c) {
  if ((c >= 0x0009 && c <= 0x000D) || c == 0x0020) return true;
  // Anything below U+0085 that the check above missed is not white space, so ordinary text returns
  // here without reaching the switch.
  if (c < 0x0085) return false;
  switch (c) {
    case 0x0085: case 0x00A0: case 0x1680: case 0x180E: case 0x200C:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

bool IsAsciiWhitespace(char c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20;
}

namespace {

// Shared by both widths: the view from the first to the last character that is
// not white space, or an empty view when there is none.
template <typename Char, typename IsSpace>
std::basic_string_view<Char> TrimView(std::basic_string_view<Char> text, IsSpace is_space) {
  size_t begin = 0;
  while (begin < text.size() && is_space(text[begin])) ++begin;
  size_t end = text.size();
  while (end > begin && is_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::wstring TrimWhitespace(std::wstring_view text) {
  return std::wstring(TrimView(text, IsWideWhitespace));
}

std::string TrimWhitespaceASCII(std::string_view text) {
  return std::string(TrimView(text, IsAsciiWhitespace));
}

std::string ToLowerASCII(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix, CompareCase compare_case) {
  if (prefix.size() > text.size()) return false;
  if (compare_case == CompareCase::SENSITIVE) return text.compare(0, prefix.size(), prefix) == 0;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // Each wchar_t is lowered on its own, so surrogate pairs are compared unit by unit.
    if (std::towlower(text[i]) != std::towlower(prefix[i])) return false;
  }
  return true;
}

}  // namespace base
