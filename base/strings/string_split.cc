/*
 * Splits narrow text at a single separator character, optionally trimming each piece.
 */
#include "base/strings/string_split.h"

#include "base/strings/string_util.h"

namespace base {

std::vector<std::string> SplitString(std::string_view input, char separator,
                                     WhitespaceHandling whitespace) {
  std::vector<std::string> pieces;
  if (input.empty()) return pieces;
  size_t start = 0;
  while (true) {
    size_t end = input.find(separator, start);
    // An npos length takes the rest of the input, so the piece after the last separator, possibly
    // empty, is pushed before the loop ends.
    std::string_view piece = input.substr(start, end == std::string_view::npos ? end : end - start);
    pieces.push_back(whitespace == WhitespaceHandling::TRIM_WHITESPACE ? TrimWhitespaceASCII(piece)
                                                                       : std::string(piece));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return pieces;
}

}  // namespace base
