#ifndef BASE_STRINGS_UTF_STRING_CONVERSIONS_H_
#define BASE_STRINGS_UTF_STRING_CONVERSIONS_H_

#include <string>
#include <string_view>

namespace base {

// Converts between UTF-16 (wide) and UTF-8, code point by code point. A lone
// surrogate or an invalid UTF-8 sequence becomes U+FFFD; the rest is still
// converted into |output| and the result is false. |output| is replaced.
bool WideToUTF8(std::wstring_view input, std::string* output);
bool UTF8ToWide(std::string_view input, std::wstring* output);

// Convenience forms that drop the success flag.
std::string WideToUTF8(std::wstring_view input);
std::wstring UTF8ToWide(std::string_view input);

// Keeps the low byte of every character. Only meaningful for ASCII text;
// anything else comes out garbled, so callers check first when it matters.
std::string WideToASCII(std::wstring_view input);

}  // namespace base

#endif  // BASE_STRINGS_UTF_STRING_CONVERSIONS_H_
