#include "report/report_record.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "gtest/gtest.h"
#include "report/payload_crypto.h"
#include "report/testing/report_body_reader.h"

namespace {

// The record as the sender fills it, with fixed values.
CReportRecord SampleRecord(const std::string& exe) {
  CReportRecord record;
  record.SetPlatform("pc")
      .SetQid("pggf")
      .SetSoftver("2.0.7.1651")
      .SetSystemver("window-10_64_64")
      .SetExe(exe)
      .SetSoftid("KTRVZM");
  for (const char* counter : {"todaynum", "num", "operate_date", "pv_todaynum", "pv_num"})
    record.fields()[counter] = "";
  return record;
}

TEST(ReportRecordTest, JsonDocumentIsCompactInKeyOrder) {
  CReportRecord record = SampleRecord("a.exe");
  record.PrepareAt(1700000000000LL);
  EXPECT_EQ(
      "{\"exe\":\"a.exe\",\"num\":\"\",\"operate_date\":\"\",\"platform\":\"pc\","
      "\"pv_num\":\"\",\"pv_todaynum\":\"\",\"qid\":\"pggf\",\"softid\":\"KTRVZM\","
      "\"softver\":\"2.0.7.1651\",\"systemver\":\"window-10_64_64\","
      "\"timestamp\":\"1700000000000\",\"todaynum\":\"\"}",
      record.ToJson());
}

TEST(ReportRecordTest, JsonKeepsHighBytesAndEscapesOnlyWhatItMust) {
  CReportRecord record;
  // An ANSI (code page 936) file name: 0xC4 0xE3 is one Chinese character.
  record.SetExe("\xC4\xE3.exe");
  // Other control bytes as \u with uppercase hexadecimal digits; a
  // backslash and "u" in the text itself are no escape and stay as they are.
  record.fields()["x"] = std::string("q\"b\\s/\b\f\n\r\t\x01\x1f\x0e", 14);
  record.fields()["y"] = "\\u00ab";
  EXPECT_EQ("{\"exe\":\"\xC4\xE3.exe\",\"x\":\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001F\\u000E\","
            "\"y\":\"\\\\u00ab\"}",
            record.ToJson());
}

TEST(ReportRecordTest, SettersReplaceAndKeysSortByteWise) {
  CReportRecord record;
  record.SetQid("one").SetQid("two");
  record.fields()["\xC4"] = "high";  // sorts after every ASCII key
  record.fields()["Z"] = "upper";    // before lower case
  EXPECT_EQ("{\"Z\":\"upper\",\"qid\":\"two\",\"\xC4\":\"high\"}", record.ToJson());
}

TEST(ReportRecordTest, PreparedFormCarriesTheSignedEncipheredDocument) {
  CReportRecord record = SampleRecord("a.exe");
  record.fields()["timestamp"] = "stale";
  const std::string body = record.Build();

  ASSERT_EQ(2u, record.form().size());
  const std::string& data = record.form().at("data");
  EXPECT_EQ(MakeSign(data), record.form().at("sign"));
  EXPECT_EQ(44u, record.form().at("sign").size());

  // The body is exactly data=...&sign=..., Base64's "+", "/" and "=" all
  // escaped in lower case; the only "=" are the two after the keys.
  EXPECT_EQ(std::string::npos, body.find_first_of("+/"));
  EXPECT_EQ(2, std::count(body.begin(), body.end(), '='));
  const ReadReport read = ReadReportBody(body);
  ASSERT_TRUE(read.well_formed) << body;
  EXPECT_EQ(data, read.data);
  EXPECT_EQ(record.ToJson(), read.json);

  // The timestamp was replaced with the clock in milliseconds.
  const long long stamp = std::stoll(record.fields().at("timestamp"));
  const long long now = static_cast<long long>(std::time(nullptr)) * 1000;
  EXPECT_LT(std::llabs(stamp - now), 120000LL);
}

TEST(ReportRecordTest, EncodeJoinsFormInKeyOrder) {
  CReportRecord record = SampleRecord("a.exe");
  record.PrepareAt(1);
  EXPECT_EQ("data=" + UrlEncode(record.form().at("data")) +
                "&sign=" + UrlEncode(record.form().at("sign")),
            record.Encode());
  EXPECT_EQ("", CReportRecord().Encode());
}

TEST(ReportRecordTest, UrlEncodeKeepsOnlyUnreservedBytes) {
  struct Case {
    std::string in, out;
  } const cases[] = {
      {"", ""},
      {"AZaz09-_.~", "AZaz09-_.~"},
      {"a+b/c=", "a%2bb%2fc%3d"},
      {" &%?#", "%20%26%25%3f%23"},
      {std::string("\xC4\xFF\x00\x7F", 4), "%c4%ff%00%7f"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.out, UrlEncode(c.in)) << c.in;
}

TEST(ReportRecordTest, FileTimeConvertsToUnixMilliseconds) {
  constexpr uint64_t kEpoch = 116444736000000000ULL;
  EXPECT_EQ(0, FileTimeToUnixMillis(kEpoch));
  EXPECT_EQ(0, FileTimeToUnixMillis(kEpoch + 9999));  // truncated
  EXPECT_EQ(1700000000000LL, FileTimeToUnixMillis(kEpoch + 17000000000000000ULL));
  EXPECT_EQ(-1, FileTimeToUnixMillis(kEpoch - 10000));
  EXPECT_EQ(-11644473600000LL, FileTimeToUnixMillis(0));
}

TEST(ReportRecordTest, ExeFileNameIsTheLastPathComponent) {
  EXPECT_EQ("a.exe", FileNameOfPath("C:\\Program Files\\Pomerix\\a.exe"));
  EXPECT_EQ("a.exe", FileNameOfPath("a.exe"));
  EXPECT_EQ("", FileNameOfPath("C:\\dir\\"));
  EXPECT_EQ("", FileNameOfPath(""));
  EXPECT_EQ("report_unittests.exe", GetExeFileName());
}

}  // namespace
