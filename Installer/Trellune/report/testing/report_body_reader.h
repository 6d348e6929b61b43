// Test helper: reads back what a report body carries, the way the statistics
// service does (URL-decode, check the signature, decipher, Base64-decode, parse).
#ifndef TRELLUNE_REPORT_TESTING_REPORT_BODY_READER_H_
#define TRELLUNE_REPORT_TESTING_REPORT_BODY_READER_H_

#include <json/json.h>

#include <string>

struct ReadReport {
  bool well_formed = false;  // exactly "data=...&sign=..." with encoded values
  std::string data;          // decoded "data"
  std::string sign;          // decoded "sign"
  std::string json;          // deciphered JSON text; empty when it did not decipher
  Json::Value document;      // parsed JSON; null when it did not parse
};

// Splits and decodes |body|; the caller checks the fields it cares about.
ReadReport ReadReportBody(const std::string& body);

// Reverses UrlEncode; returns false on a malformed escape or an upper-case
// hex digit (the encoder writes lower case only).
bool PercentDecode(const std::string& text, std::string* out);

#endif  // TRELLUNE_REPORT_TESTING_REPORT_BODY_READER_H_
