/*
 * Builds and sends the uninstall report. FillReportFields fills a CReportRecord with fixed product
 * values, the resolved channel, and the OS name and width; Build turns it into the body; the
 * Poster sends it. Send sends at most once for each reporter object, and Instance holds the one
 * reporter for the whole process.
 */
#include "report/uninstall_reporter.h"

#include <utility>

#include "engine/util/byte_buffer.h"
#include "engine/util/decimal_text.h"
#include "engine/util/text_encoding.h"
#include "report/http_client.h"
#include "report/payload_crypto.h"
#include "report/report_endpoint.h"
#include "report/report_record.h"
#include "report/system_version.h"

namespace {

constexpr char kFallbackChannel[] = "pggf";
constexpr char kProductCode[] = "KTRVZM";
constexpr wchar_t kProductVersion[] = L"2.0.7.1651";
constexpr char kPlatform[] = "pc";

// The real transport: one verified, bounded HTTPS POST. The answer is
// collected (libcurl needs somewhere to put it) and dropped unread.
int PostOverHttps(const std::string& url, const std::string& body) {
  CHttpClient client;
  ByteBuffer response;
  return client.HttpsPost(url.c_str(), body.c_str(), &response, nullptr);
}

}  // namespace

CUninstallReporter& CUninstallReporter::Instance() {
  // A function-local static, so C++ runs this constructor once, even when threads call Instance at
  // the same time.
  static CUninstallReporter instance{std::string(ReportUrl())};
  return instance;
}

CUninstallReporter::CUninstallReporter(std::string url)
    : CUninstallReporter(std::move(url), &PostOverHttps) {}

CUninstallReporter::CUninstallReporter(std::string url, Poster poster)
    : url_(std::move(url)), poster_(std::move(poster)) {}

void CUninstallReporter::Send(const std::string& stored_qid) {
  // Reads the flag before doing any work, so a second Send builds nothing.
  if (reported_.load()) return;
  CReportRecord record;
  FillReportFields(&record, ResolveReportQid(stored_qid));
  const std::string body = record.Build();
  poster_(url_, body);  // the outcome changes nothing
  // The flag is set whatever the poster returned, so a failed post is never retried.
  reported_.exchange(true);
}

std::string ResolveReportQid(const std::string& stored_qid) {
  std::string qid = stored_qid;
  // A stored value that does not decipher gives an empty string here and falls back to "pggf", as
  // does an empty stored value.
  if (!qid.empty()) qid = DecryptChannel(qid);
  return qid.empty() ? std::string(kFallbackChannel) : qid;
}

std::string FormatSystemver(const std::wstring& os_name, int native_bits) {
  // Appends the width a second time: L"window-7_32" with 32 gives "window-7_32_32".
  return WideToAnsi(os_name + L"_" + DecimalText(native_bits));
}

void FillReportFields(CReportRecord* record, const std::string& qid) {
  record->SetPlatform(kPlatform)
      .SetQid(qid)
      .SetSoftver(WideToAnsi(kProductVersion))
      .SetSystemver(FormatSystemver(GetOsName(), GetNativeBits()))
      .SetExe(GetExeFileName())
      .SetSoftid(kProductCode);
  // Counters the service expects; the uninstaller keeps none.
  for (const char* counter : {"todaynum", "num", "operate_date", "pv_todaynum", "pv_num"})
    record->fields()[counter] = std::string();
}
