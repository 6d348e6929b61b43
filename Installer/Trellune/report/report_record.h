// The uninstall report: its fields, their JSON document, and the enciphered,
// signed, form-encoded request body that carries it.
#ifndef TRELLUNE_REPORT_REPORT_RECORD_H_
#define TRELLUNE_REPORT_REPORT_RECORD_H_

#include <cstdint>
#include <map>
#include <string>

class CReportRecord {
 public:
  // Ordered by byte-wise ascending key (std::char_traits<char> compares as
  // unsigned bytes), which is the member order of the JSON document.
  using FieldMap = std::map<std::string, std::string>;

  CReportRecord() = default;

  // Each inserts or replaces one report field and returns the record, so the
  // calls chain. All values are narrow texts in the ANSI code page.
  CReportRecord& SetPlatform(const std::string& value);  // "platform"
  CReportRecord& SetQid(const std::string& value);       // "qid"
  CReportRecord& SetSoftver(const std::string& value);   // "softver"
  CReportRecord& SetSystemver(const std::string& value); // "systemver"
  CReportRecord& SetExe(const std::string& value);       // "exe"
  CReportRecord& SetSoftid(const std::string& value);    // "softid"

  // The report fields; keys without a setter are written here directly.
  FieldMap& fields() { return fields_; }
  const FieldMap& fields() const { return fields_; }
  // The transport form: "data" and "sign" once Prepare has run.
  const FieldMap& form() const { return form_; }

  // Prepare, then Encode: the request body.
  std::string Build();

  // Stamps "timestamp" with the system clock (milliseconds since 1970 UTC),
  // then fills the form from the fields; see PrepareAt.
  void Prepare();

  // Sets "timestamp" to |unix_millis| in decimal, then replaces the form with
  // "data": the enciphered Base64 text of ToJson(), and "sign": its
  // signature. A failed encipherment leaves "data" empty and "sign" is still
  // computed over it; nothing else fails.
  void PrepareAt(int64_t unix_millis);

  // The fields as one compact JSON object: members in key order, no blanks or
  // line breaks; bytes from 0x80 up are copied as they are.
  std::string ToJson() const;

  // The form as "key=UrlEncode(value)" pairs in key order, joined by "&".
  std::string Encode() const;

 private:
  CReportRecord& SetField(const char* key, const std::string& value);

  FieldMap fields_;
  FieldMap form_;
};

// Percent-encodes one form value: ASCII letters, digits, "-", "_", "." and
// "~" stay; every other byte becomes "%" and two lower-case hex digits.
std::string UrlEncode(const std::string& value);

// Milliseconds since 1970-01-01 UTC for a Windows file time (100 ns units
// since 1601), truncated toward zero; negative before 1970.
int64_t FileTimeToUnixMillis(uint64_t file_time);

// The part of |path| after its last backslash, or all of it without one.
std::string FileNameOfPath(const std::string& path);

// The running executable's file name in the ANSI code page; empty when the
// module path cannot be obtained.
std::string GetExeFileName();

#endif  // TRELLUNE_REPORT_REPORT_RECORD_H_
