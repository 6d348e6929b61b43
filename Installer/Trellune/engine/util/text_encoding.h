// The one home of the uninstaller's text conversions between the wide
// (UTF-16) strings it works in and the narrow strings some places need.
//
// Which narrow text is which, and why:
//  - ANSI (the system's code page, CP_ACP): the channel identity and every
//    field of the uninstall report. The statistics service takes the
//    report's fields as narrow text in the sending system's code page, and
//    the channel identity travels in the report as it stands in the user
//    settings file (enciphered, Base64), so it takes the same code page on
//    its way from the settings store and, for the default channel, on its
//    way in. ASCII text is the same bytes either way; a Chinese file name in
//    "exe" becomes GBK bytes on a Chinese system.
//  - UTF-8: the uninstall log (a UTF-8 file with a byte-order mark, so that
//    any file name reads the same on every system), the skin's XML layouts
//    and the member names of the skin archive.
// The launcher's own UTF-8 conversion (base/strings/utf_string_conversions.h)
// is separate: the launcher links nothing of the uninstaller.
#ifndef TRELLUNE_ENGINE_UTIL_TEXT_ENCODING_H_
#define TRELLUNE_ENGINE_UTIL_TEXT_ENCODING_H_

#include <string>

// Each conversion takes the whole text (embedded zero characters included)
// and answers the whole result; empty input gives empty output, and so does
// a conversion the system refuses. What the code page cannot hold is left to
// the system: a wide character outside the ANSI code page becomes its
// default character ("?"), invalid UTF-8 bytes and lone surrogates become
// U+FFFD.
std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);

#endif  // TRELLUNE_ENGINE_UTIL_TEXT_ENCODING_H_
