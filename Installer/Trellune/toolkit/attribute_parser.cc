/*
 * Turns layout attribute text into values: colours, signed integers, booleans, rectangles, sizes,
 * XML-style attribute lists and image descriptions. Most parsers trim their input first.
 * Rectangles and sizes go through ParseIntList, which splits on commas and hands each piece to
 * ParseInt, so blanks around each number are accepted. On malformed text the parsers return false;
 * most write their output only after the whole value has parsed, but ParseAttributeList appends
 * pairs as it goes.
 */
#include "toolkit/attribute_parser.h"

#include <cwctype>

namespace toolkit {

namespace {

std::wstring Trim(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && iswspace(text[begin])) ++begin;
  while (end > begin && iswspace(text[end - 1])) --end;
  // Text made only of blanks trims to an empty string.
  return text.substr(begin, end - begin);
}

bool ParseHex(const std::wstring& digits, uint32_t* value) {
  // At most 8 digits, so the shifted result fits in 32 bits. For example, "1A" gives 0x1, then
  // 0x1A.
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t result = 0;
  for (wchar_t c : digits) {
    uint32_t nibble;
    if (c >= L'0' && c <= L'9') {
      nibble = c - L'0';
    } else if (c >= L'a' && c <= L'f') {
      nibble = c - L'a' + 10;
    } else if (c >= L'A' && c <= L'F') {
      nibble = c - L'A' + 10;
    } else {
      return false;
    }
    result = (result << 4) | nibble;
  }
  *value = result;
  return true;
}

// Splits "a,b,c" into exactly |count| integers.
bool ParseIntList(const std::wstring& text, int* values, size_t count) {
  size_t start = 0;
  for (size_t i = 0; i < count; ++i) {
    size_t comma = text.find(L',', start);
    bool last = i + 1 == count;
    // Every piece but the last must end at a comma, and the last must have none. "1,2,3" read as
    // four numbers fails on the third piece; "1,2,3,4,5" fails on the fourth.
    if (last != (comma == std::wstring::npos)) return false;
    std::wstring piece = text.substr(start, last ? std::wstring::npos : comma - start);
    if (!ParseInt(piece, &values[i])) return false;
    // On the last piece |comma| is npos and |start| wraps to 0, which no longer matters because
    // the loop ends.
    start = comma + 1;
  }
  return true;
}

}  // namespace

bool ParseColor(const std::wstring& raw, uint32_t* argb) {
  std::wstring text = Trim(raw);
  std::wstring digits;
  if (text.size() > 1 && text[0] == L'#') {
    digits = text.substr(1);
  } else if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
    digits = text.substr(2);
  } else {
    return false;
  }
  // Only 6 or 8 digits are accepted, so "#12345" is rejected before the digits are checked.
  if (digits.size() != 6 && digits.size() != 8) return false;
  uint32_t value;
  if (!ParseHex(digits, &value)) return false;
  // Six digits get full alpha: "#102030" becomes 0xFF102030.
  if (digits.size() == 6) value |= 0xFF000000u;
  *argb = value;
  return true;
}

bool ParseInt(const std::wstring& raw, int* value) {
  std::wstring text = Trim(raw);
  if (text.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (text[0] == L'-' || text[0] == L'+') {
    negative = text[0] == L'-';
    i = 1;
  }
  if (i == text.size()) return false;
  long long result = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
    result = result * 10 + (text[i] - L'0');
    // The limit 2147483648 admits "-2147483648". Stopping early also keeps long digit strings from
    // overflowing the long long.
    if (result > 2147483648LL) return false;
  }
  if (negative) result = -result;
  // A positive 2147483648 passed the loop's check and is rejected here.
  if (result > 2147483647LL) return false;
  *value = static_cast<int>(result);
  return true;
}

bool ParseBool(const std::wstring& raw) {
  std::wstring text = Trim(raw);
  // Anything but "true" or "1" after trimming is false, including "TRUE", "yes" and empty text.
  return text == L"true" || text == L"1";
}

bool ParseRect(const std::wstring& text, RECT* rect) {
  int v[4];
  if (!ParseIntList(text, v, 4)) return false;
  *rect = RECT{v[0], v[1], v[2], v[3]};
  return true;
}

bool ParseSize(const std::wstring& text, SIZE* size) {
  int v[2];
  if (!ParseIntList(text, v, 2)) return false;
  *size = SIZE{v[0], v[1]};
  return true;
}

bool ParseAttributeList(const std::wstring& text,
                        std::vector<std::pair<std::wstring, std::wstring>>* pairs) {
  size_t i = 0;
  const size_t n = text.size();
  while (true) {
    while (i < n && iswspace(text[i])) ++i;
    if (i == n) return true;
    size_t name_start = i;
    while (i < n && text[i] != L'=' && !iswspace(text[i])) ++i;
    std::wstring name = text.substr(name_start, i - name_start);
    while (i < n && iswspace(text[i])) ++i;
    // Blanks are allowed around "=", as in b = 'x y'.
    if (name.empty() || i == n || text[i] != L'=') return false;
    ++i;
    while (i < n && iswspace(text[i])) ++i;
    if (i == n || (text[i] != L'"' && text[i] != L'\'')) return false;
    wchar_t quote = text[i++];
    // There is no escaping. A value ends at the next matching quote, so the other quote kind may
    // appear inside it.
    size_t close = text.find(quote, i);
    if (close == std::wstring::npos) return false;
    pairs->emplace_back(name, text.substr(i, close - i));
    i = close + 1;
  }
}

bool ParseImageSpec(const std::wstring& raw, ImageSpec* spec) {
  std::wstring text = Trim(raw);
  ImageSpec result;
  // Text with no "=" at all is taken whole as the file name.
  if (text.find(L'=') == std::wstring::npos) {
    result.file = text;
  } else {
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    if (!ParseAttributeList(text, &pairs)) return false;
    // Unknown names are ignored, and a repeated name overwrites the earlier value.
    for (const auto& pair : pairs) {
      if (pair.first == L"file") {
        result.file = pair.second;
      } else if (pair.first == L"source") {
        if (!ParseRect(pair.second, &result.source)) return false;
        result.has_source = true;
      } else if (pair.first == L"corner") {
        if (!ParseRect(pair.second, &result.corner)) return false;
      } else if (pair.first == L"dest") {
        if (!ParseRect(pair.second, &result.dest)) return false;
        result.has_dest = true;
      }
    }
  }
  if (result.file.empty()) return false;
  *spec = result;
  return true;
}

}  // namespace toolkit
