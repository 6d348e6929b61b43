// Conversions between the UTF-8 of layout files and archive member names and
// the UTF-16 the toolkit works in.
#ifndef TRELLUNE_TOOLKIT_UTF8_H_
#define TRELLUNE_TOOLKIT_UTF8_H_

#include <string>

namespace toolkit {

// Invalid sequences become U+FFFD; empty input gives empty output.
std::wstring Utf8ToWide(const std::string& utf8);
std::string WideToUtf8(const std::wstring& wide);

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_UTF8_H_
