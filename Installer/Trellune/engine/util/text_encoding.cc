#include "engine/util/text_encoding.h"

#include <windows.h>

namespace {

// Both directions measure first and then convert into a buffer of exactly
// that size; a second answer that differs means the conversion did not
// complete, and half a text would be taken for another one.
std::string FromWide(UINT code_page, const std::wstring& text) {
  if (text.empty())
    return std::string();
  const int wide_length = static_cast<int>(text.size());
  const int length =
      ::WideCharToMultiByte(code_page, 0, text.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (length <= 0)
    return std::string();
  std::string out(static_cast<size_t>(length), '\0');
  if (::WideCharToMultiByte(code_page, 0, text.data(), wide_length, &out[0], length, nullptr,
                            nullptr) != length)
    return std::string();
  return out;
}

std::wstring ToWide(UINT code_page, const std::string& text) {
  if (text.empty())
    return std::wstring();
  const int narrow_length = static_cast<int>(text.size());
  const int length = ::MultiByteToWideChar(code_page, 0, text.data(), narrow_length, nullptr, 0);
  if (length <= 0)
    return std::wstring();
  std::wstring out(static_cast<size_t>(length), L'\0');
  if (::MultiByteToWideChar(code_page, 0, text.data(), narrow_length, &out[0], length) != length)
    return std::wstring();
  return out;
}

}  // namespace

std::string WideToAnsi(const std::wstring& text) {
  return FromWide(CP_ACP, text);
}

std::wstring AnsiToWide(const std::string& text) {
  return ToWide(CP_ACP, text);
}

std::string WideToUtf8(const std::wstring& text) {
  return FromWide(CP_UTF8, text);
}

std::wstring Utf8ToWide(const std::string& text) {
  return ToWide(CP_UTF8, text);
}
