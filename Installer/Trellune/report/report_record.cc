#include "report/report_record.h"

#include <windows.h>

#include <json/json.h>

#include "report/payload_crypto.h"

namespace {

// The file time of 1970-01-01 00:00:00 UTC.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;
constexpr uint64_t kFileTimeUnitsPerMilli = 10000;

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c == '.' || c == '~';
}

int64_t NowUnixMillis() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return FileTimeToUnixMillis((static_cast<uint64_t>(now.dwHighDateTime) << 32) |
                              now.dwLowDateTime);
}

// jsoncpp writes the control bytes it has no short escape for as "\u" and
// lowercase hexadecimal digits; the service's format has them uppercase. Every
// other escape is a backslash and one character, stepped over whole, so a
// backslash written as "\\" is never taken for the start of a "\u".
std::string UppercaseUnicodeEscapes(std::string json) {
  for (size_t i = 0; i + 1 < json.size(); ++i) {
    if (json[i] != '\\') continue;
    if (json[i + 1] == 'u') {
      for (size_t digit = i + 2; digit < i + 6 && digit < json.size(); ++digit) {
        if (json[digit] >= 'a' && json[digit] <= 'f') json[digit] = static_cast<char>(json[digit] - 'a' + 'A');
      }
    }
    ++i;  // the escaped character
  }
  return json;
}

}  // namespace

CReportRecord& CReportRecord::SetField(const char* key, const std::string& value) {
  fields_[key] = value;
  return *this;
}

CReportRecord& CReportRecord::SetPlatform(const std::string& value) {
  return SetField("platform", value);
}
CReportRecord& CReportRecord::SetQid(const std::string& value) {
  return SetField("qid", value);
}
CReportRecord& CReportRecord::SetSoftver(const std::string& value) {
  return SetField("softver", value);
}
CReportRecord& CReportRecord::SetSystemver(const std::string& value) {
  return SetField("systemver", value);
}
CReportRecord& CReportRecord::SetExe(const std::string& value) {
  return SetField("exe", value);
}
CReportRecord& CReportRecord::SetSoftid(const std::string& value) {
  return SetField("softid", value);
}

std::string CReportRecord::Build() {
  Prepare();
  return Encode();
}

void CReportRecord::Prepare() {
  PrepareAt(NowUnixMillis());
}

void CReportRecord::PrepareAt(int64_t unix_millis) {
  fields_["timestamp"] = std::to_string(unix_millis);
  // The service reads Base64 of the JSON text, enciphered, then signed.
  const std::string data = EncryptReport(Base64Encode(ToJson()));
  const std::string sign = MakeSign(data);
  form_.clear();
  form_["data"] = data;
  form_["sign"] = sign;
}

std::string CReportRecord::ToJson() const {
  Json::Value root(Json::objectValue);
  for (const auto& field : fields_) root[field.first] = field.second;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  // The texts are ANSI code-page bytes, not UTF-8: they must reach the
  // service byte for byte. Without this the writer would re-encode every
  // byte from 0x80 up as a \u escape (and mangle any that is not UTF-8).
  builder["emitUTF8"] = true;
  return UppercaseUnicodeEscapes(Json::writeString(builder, root));
}

std::string CReportRecord::Encode() const {
  std::string body;
  for (const auto& entry : form_) {
    if (!body.empty()) body += '&';
    body += entry.first;
    body += '=';
    body += UrlEncode(entry.second);
  }
  return body;
}

std::string UrlEncode(const std::string& value) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(value.size() * 3);
  for (unsigned char c : value) {
    if (IsUnreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

int64_t FileTimeToUnixMillis(uint64_t file_time) {
  return (static_cast<int64_t>(file_time) - static_cast<int64_t>(kUnixEpochAsFileTime)) /
         static_cast<int64_t>(kFileTimeUnitsPerMilli);
}

std::string FileNameOfPath(const std::string& path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string GetExeFileName() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // On failure the report still goes out, with an empty "exe".
  return FileNameOfPath(std::string(path, length));
}
