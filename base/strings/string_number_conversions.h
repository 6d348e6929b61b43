#ifndef BASE_STRINGS_STRING_NUMBER_CONVERSIONS_H_
#define BASE_STRINGS_STRING_NUMBER_CONVERSIONS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// Parses |text| as an unsigned decimal number. Succeeds only when the whole
// text is one or more digits (no sign, no white space) and the value fits in
// 32 bits; |output| is written only on success. Leading zeros are accepted;
// callers that need the canonical form check for them themselves.
bool StringToUint(std::string_view text, uint32_t* output);

// Decimal text of |value|.
std::string NumberToString(int64_t value);

}  // namespace base

#endif  // BASE_STRINGS_STRING_NUMBER_CONVERSIONS_H_
