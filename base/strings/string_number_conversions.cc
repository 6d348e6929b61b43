/*
 * Converts between decimal text and integers without locale or stream machinery.
 */
#include "base/strings/string_number_conversions.h"

namespace base {

bool StringToUint(std::string_view text, uint32_t* output) {
  if (text.empty()) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after every digit, so value is at most UINT32_MAX before the next multiply, and
    // value * 10 + 9 stays well inside 64 bits.
    if (value > UINT32_MAX) return false;
  }
  *output = static_cast<uint32_t>(value);
  return true;
}

std::string NumberToString(int64_t value) {
  // Built from the back; the magnitude is taken unsigned so INT64_MIN works.
  char buffer[24];
  char* end = buffer + sizeof(buffer);
  char* p = end;
  // INT64_MIN negated in unsigned arithmetic gives 9223372036854775808.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  return std::string(p, end);
}

}  // namespace base
