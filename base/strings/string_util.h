#ifndef BASE_STRINGS_STRING_UTIL_H_
#define BASE_STRINGS_STRING_UTIL_H_

#include <string>
#include <string_view>

namespace base {

enum class CompareCase { SENSITIVE, INSENSITIVE_ASCII_AND_WIDE };

// True for the wide white-space characters: U+0009..U+000D, U+0020, U+0085,
// U+00A0, U+1680, U+180E, U+2000..U+200A, U+200C, U+2028, U+2029, U+202F,
// U+205F and U+3000.
bool IsWideWhitespace(wchar_t c);

// True for the 8-bit white-space characters U+0009..U+000D and U+0020.
bool IsAsciiWhitespace(char c);

// |text| without leading and trailing white space (see above).
std::wstring TrimWhitespace(std::wstring_view text);
std::string TrimWhitespaceASCII(std::string_view text);

// ASCII letters A-Z become a-z; every other character is kept.
std::string ToLowerASCII(std::string_view text);

// True when |text| begins with |prefix|. With INSENSITIVE_ASCII_AND_WIDE the
// characters are compared after towlower, so letter case of any script that
// the C runtime knows is ignored. An empty prefix always matches.
bool StartsWith(std::wstring_view text, std::wstring_view prefix, CompareCase compare_case);

}  // namespace base

#endif  // BASE_STRINGS_STRING_UTIL_H_
