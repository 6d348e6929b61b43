/*
 * Test-side reader for a report body. It splits "data=...&sign=..." into two fields,
 * percent-decodes each with PercentDecode, deciphers data with the report keys, Base64-decodes the
 * result and parses it as JSON. Each stage fills one field of ReadReport, and a failed stage
 * leaves the later fields empty.
 */
#include "report/testing/report_body_reader.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "report/payload_crypto.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Upper-case hex digits fall through to -1, so "%2F" is rejected while "%2f" decodes.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Standard Base64 back to bytes; empty on malformed input.
std::string Base64Decode(const std::string& text) {
  // Every valid Base64 text is a whole number of 4-character groups, which also guarantees that
  // the two padding checks below stay in range.
  if (text.empty() || text.size() % 4 != 0) return std::string();
  std::vector<unsigned char> out(text.size());
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  if (n < 0) return std::string();
  size_t length = static_cast<size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (text[text.size() - 1] == '=') --length;
  if (text[text.size() - 2] == '=') --length;
  return std::string(reinterpret_cast<const char*>(out.data()), length);
}

}  // namespace

bool PercentDecode(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out->push_back(text[i]);
      continue;
    }
    // An escape needs two characters after the '%'; for "ab%2" at i=2, 2+2 >= 4 rejects it.
    if (i + 2 >= text.size()) return false;
    const int high = HexValue(text[i + 1]);
    const int low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out->push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return true;
}

ReadReport ReadReportBody(const std::string& body) {
  ReadReport report;
  const std::string kData = "data=";
  const size_t amp = body.find('&');
  // The first '&' must begin "&sign=", and a second '&' anywhere makes the body malformed, so the
  // data value cannot hold a raw '&'.
  if (body.compare(0, kData.size(), kData) != 0 || amp == std::string::npos ||
      body.compare(amp, 6, "&sign=") != 0 || body.find('&', amp + 1) != std::string::npos)
    return report;
  if (!PercentDecode(body.substr(kData.size(), amp - kData.size()), &report.data) ||
      !PercentDecode(body.substr(amp + 6), &report.sign))
    return report;
  // well_formed is set before deciphering, so a body can be well formed with an empty json.
  report.well_formed = true;
  report.json = Base64Decode(AesDecryptBase64(CipherKeyBlock::ReportKeys(), report.data));
  if (!report.json.empty()) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(report.json.data(), report.json.data() + report.json.size(),
                       &report.document, &errors))
      report.document = Json::Value();
  }
  return report;
}
