/*
 * Tests the uninstall reporter through RecordingPoster, which stands in for the network and keeps
 * every URL and body it is given. Each body is read back with ReadReportBody and checked field by
 * field: the signature, the JSON members, the channel fallback and the doubled width. The tests
 * also check that a reporter sends only once, even after a failed post.
 */
#include "report/uninstall_reporter.h"

#include <string>
#include <vector>

#include "engine/util/text_encoding.h"
#include "gtest/gtest.h"
#include "report/payload_crypto.h"
#include "report/report_endpoint.h"
#include "report/report_record.h"
#include "report/system_version.h"
#include "report/testing/report_body_reader.h"

namespace {

// The recording poster stands in for the network, so this address only has to come back unchanged
// in poster.urls.
constexpr char kUrl[] = "https://127.0.0.1:9/Tj/unins_detail";

// Records every request instead of sending it, answering with |result|.
struct RecordingPoster {
  int result = 0;
  std::vector<std::string> urls;
  std::vector<std::string> bodies;

  // The lambda captures this, so the RecordingPoster must outlive any reporter it is bound to.
  CUninstallReporter::Poster Bind() {
    return [this](const std::string& url, const std::string& body) {
      urls.push_back(url);
      bodies.push_back(body);
      return result;
    };
  }
};

TEST(UninstallReporterTest, SendsEveryFieldOnce) {
  RecordingPoster poster;
  CUninstallReporter reporter(kUrl, poster.Bind());
  EXPECT_FALSE(reporter.reported());
  reporter.Send(EncryptChannel("K7CH"));
  EXPECT_TRUE(reporter.reported());

  ASSERT_EQ(1u, poster.bodies.size());
  EXPECT_EQ(kUrl, poster.urls[0]);
  const ReadReport read = ReadReportBody(poster.bodies[0]);
  ASSERT_TRUE(read.well_formed);
  // The signature is computed over the decoded data value, not over the deciphered JSON.
  EXPECT_EQ(MakeSign(read.data), read.sign);
  const Json::Value& doc = read.document;
  ASSERT_TRUE(doc.isObject()) << read.json;
  // Twelve members: six set fields, five empty counters and the timestamp.
  EXPECT_EQ(12u, doc.size());
  EXPECT_EQ("K7CH", doc["qid"].asString());
  EXPECT_EQ("pc", doc["platform"].asString());
  EXPECT_EQ("KTRVZM", doc["softid"].asString());
  EXPECT_EQ("2.0.7.1651", doc["softver"].asString());
  // Expects the file name of the test binary itself.
  EXPECT_EQ("report_unittests.exe", doc["exe"].asString());
  // The OS name already ends in the width; the width follows once more.
  const std::string bits = std::to_string(GetNativeBits());
  EXPECT_EQ(WideToAnsi(GetOsName()) + "_" + bits, doc["systemver"].asString());
  // The last six characters hold the doubled suffix, e.g. "_64_64".
  EXPECT_EQ("_" + bits + "_" + bits,
            doc["systemver"].asString().substr(doc["systemver"].asString().size() - 6));
  for (const char* counter : {"num", "todaynum", "pv_num", "pv_todaynum", "operate_date"}) {
    ASSERT_TRUE(doc.isMember(counter)) << counter;
    EXPECT_EQ("", doc[counter].asString()) << counter;
  }
  // The timestamp must be a decimal number in milliseconds, larger than any value counted in
  // seconds would be.
  EXPECT_GT(std::stoll(doc["timestamp"].asString()), 1600000000000LL);
}

TEST(UninstallReporterTest, SendsOncePerReporterEvenAfterAFailure) {
  RecordingPoster poster;
  // The reporter ignores this code; it only shows that a failure still counts as reported.
  poster.result = 7;  // could not connect
  CUninstallReporter reporter(kUrl, poster.Bind());
  reporter.Send("");
  EXPECT_TRUE(reporter.reported());
  poster.result = 0;
  reporter.Send(EncryptChannel("K7CH"));
  // The second Send posts nothing, even with a valid channel and a poster that would succeed.
  EXPECT_EQ(1u, poster.bodies.size());
}

TEST(UninstallReporterTest, UndecipherableChannelReportsTheDefault) {
  struct Case {
    const char* what;
    std::string stored;
    std::string qid;
  } const cases[] = {
      {"empty", "", "pggf"},
      {"not Base64", "%%not base64%%", "pggf"},
      {"Base64 but not a whole block", "pggf", "pggf"},
      {"clear text of another channel", "K7CH", "pggf"},
      {"enciphered channel", EncryptChannel("K7CH"), "K7CH"},
      {"enciphered default", EncryptChannel("pggf"), "pggf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.qid, ResolveReportQid(c.stored)) << c.what;
    RecordingPoster poster;
    CUninstallReporter reporter(kUrl, poster.Bind());
    // Each case uses a new reporter, since a reporter sends only once.
    reporter.Send(c.stored);
    ASSERT_EQ(1u, poster.bodies.size());
    EXPECT_EQ(c.qid, ReadReportBody(poster.bodies[0]).document["qid"].asString()) << c.what;
  }
}

TEST(UninstallReporterTest, SystemverRepeatsTheWidth) {
  EXPECT_EQ("window-10_64_64", FormatSystemver(L"window-10_64", 64));
  EXPECT_EQ("window-7_32_32", FormatSystemver(L"window-7_32", 32));
  EXPECT_EQ("Unknow_64_64", FormatSystemver(L"Unknow_64", 64));
}

TEST(UninstallReporterTest, ProcessWideSenderIsOneObject) {
  EXPECT_EQ(&CUninstallReporter::Instance(), &CUninstallReporter::Instance());
  EXPECT_FALSE(CUninstallReporter::Instance().reported());
  const std::string url = ReportUrl();
  EXPECT_EQ(0u, url.rfind("https://", 0));
  // Sixteen is the length of "/Tj/unins_detail", so this checks the URL's ending; no report is
  // sent, which keeps reported() false for the process.
  EXPECT_EQ("/Tj/unins_detail", url.substr(url.size() - 16));
}

}  // namespace
