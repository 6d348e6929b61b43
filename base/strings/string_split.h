#ifndef BASE_STRINGS_STRING_SPLIT_H_
#define BASE_STRINGS_STRING_SPLIT_H_

#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class WhitespaceHandling { KEEP_WHITESPACE, TRIM_WHITESPACE };

// Splits |input| at every |separator|. Empty pieces are kept ("1." gives "1"
// and ""), but an empty input gives no pieces at all. With TRIM_WHITESPACE each
// piece loses its surrounding 8-bit white space.
std::vector<std::string> SplitString(std::string_view input, char separator,
                                     WhitespaceHandling whitespace);

}  // namespace base

#endif  // BASE_STRINGS_STRING_SPLIT_H_
