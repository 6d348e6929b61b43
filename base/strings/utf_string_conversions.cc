/*
 * Converts between UTF-16 wide strings and UTF-8. Unpaired surrogates and malformed UTF-8 become
 * U+FFFD without stopping the conversion, so the output is always complete. The pointer forms
 * return false when any replacement was made, and the returning forms drop that flag. WideToASCII
 * keeps only the low byte of each unit.
 */
#include "base/strings/utf_string_conversions.h"

#include <cstdint>

namespace base {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Example: U+00E9 is below 0x800, so it gives 0xC0 | 0x03 = 0xC3 and 0x80 | 0x29 = 0xA9.
void AppendUTF8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Example: U+1F600 minus 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200
// = 0xDE00.
void AppendUTF16(char32_t c, std::wstring* out) {
  if (c < 0x10000) {
    out->push_back(static_cast<wchar_t>(c));
  } else {
    c -= 0x10000;
    out->push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
    out->push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
  }
}

// Decodes one UTF-8 sequence at |in|[*|pos|] and advances past it. A malformed
// sequence yields U+FFFD and is skipped as far as its longest valid beginning
// (one replacement per broken sequence, not per byte). Returns false then.
bool DecodeUTF8(std::string_view in, size_t* pos, char32_t* code_point) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(in[i]); };
  uint8_t lead = byte(*pos);
  // The lead byte is consumed before it is judged, so an invalid lead costs exactly one byte and
  // one replacement.
  ++*pos;
  if (lead < 0x80) {
    *code_point = lead;
    return true;
  }
  size_t length;
  char32_t value;
  // The allowed range of the second byte excludes overlong forms, encoded
  // surrogates and values above U+10FFFF.
  uint8_t second_min = 0x80, second_max = 0xBF;
  // 0xC0 and 0xC1 could only start overlong forms, and continuation bytes and 0xF5 and above
  // cannot lead, so all of them fall to the else branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2; value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3; value = lead & 0x0F;
    if (lead == 0xE0) second_min = 0xA0;
    if (lead == 0xED) second_max = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4; value = lead & 0x07;
    if (lead == 0xF0) second_min = 0x90;
    if (lead == 0xF4) second_max = 0x8F;
  } else {
    *code_point = kReplacement;
    return false;
  }
  for (size_t i = 1; i < length; ++i) {
    if (*pos >= in.size()) {
      *code_point = kReplacement;
      return false;
    }
    uint8_t b = byte(*pos);
    uint8_t low = i == 1 ? second_min : 0x80;
    uint8_t high = i == 1 ? second_max : 0xBF;
    // A byte out of range is not consumed. It is decoded again as the next lead, so a valid
    // character right after a broken sequence survives.
    if (b < low || b > high) {
      *code_point = kReplacement;
      return false;
    }
    value = (value << 6) | (b & 0x3F);
    ++*pos;
  }
  *code_point = value;
  return true;
}

}  // namespace

bool WideToUTF8(std::wstring_view input, std::string* output) {
  output->clear();
  output->reserve(input.size());
  bool ok = true;
  for (size_t i = 0; i < input.size(); ++i) {
    // Taken as uint16_t so that the unit is compared as an unsigned UTF-16 value.
    char32_t c = static_cast<uint16_t>(input[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < input.size()) {
      char32_t low = static_cast<uint16_t>(input[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // Example: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // A low surrogate, or a high one not followed by a low one, is still in the surrogate range at
    // this point.
    if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
      ok = false;
    }
    AppendUTF8(c, output);
  }
  return ok;
}

bool UTF8ToWide(std::string_view input, std::wstring* output) {
  output->clear();
  output->reserve(input.size());
  bool ok = true;
  size_t pos = 0;
  while (pos < input.size()) {
    char32_t c;
    if (!DecodeUTF8(input, &pos, &c)) ok = false;
    AppendUTF16(c, output);
  }
  return ok;
}

std::string WideToUTF8(std::wstring_view input) {
  std::string out;
  WideToUTF8(input, &out);
  return out;
}

std::wstring UTF8ToWide(std::string_view input) {
  std::wstring out;
  UTF8ToWide(input, &out);
  return out;
}

std::string WideToASCII(std::wstring_view input) {
  std::string out;
  out.reserve(input.size());
  for (wchar_t c : input) out.push_back(static_cast<char>(c & 0xFF));
  return out;
}

}  // namespace base
