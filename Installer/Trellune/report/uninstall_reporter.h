// Sends the uninstall report to the statistics service, at most once per
// process. Fire-and-forget: nothing waits for or reacts to the outcome.
#ifndef TRELLUNE_REPORT_UNINSTALL_REPORTER_H_
#define TRELLUNE_REPORT_UNINSTALL_REPORTER_H_

#include <atomic>
#include <functional>
#include <string>

class CReportRecord;

class CUninstallReporter {
 public:
  // Delivers |body| to |url|; returns the transport's result code (ignored).
  using Poster = std::function<int(const std::string& url, const std::string& body)>;

  // The process-wide sender, created on first use (safe from any thread) and
  // kept until the process ends; it posts to the built-in ReportUrl().
  static CUninstallReporter& Instance();

  // A sender posting to |url| over HTTPS with CHttpClient (verified, bounded).
  explicit CUninstallReporter(std::string url);
  // A sender that hands the request to |poster| instead of the network.
  CUninstallReporter(std::string url, Poster poster);
  CUninstallReporter(const CUninstallReporter&) = delete;
  CUninstallReporter& operator=(const CUninstallReporter&) = delete;

  // Builds the report and posts it, unless this sender already has (whatever
  // became of that attempt). |stored_qid| is the channel identity as the
  // install settings hold it, in the ANSI code page: normally the enciphered
  // channel; anything that does not decipher reports the default channel
  // "pggf". Blocks for the request, bounded by the client's time-outs.
  // Called from the uninstall worker only; the check and the set of
  // reported() are separate steps, not one atomic test-and-set.
  void Send(const std::string& stored_qid);

  // True once Send has made its request.
  bool reported() const { return reported_.load(); }

 private:
  const std::string url_;
  const Poster poster_;
  std::atomic<bool> reported_{false};
};

// The channel identity the report carries for |stored_qid|: its
// DecryptChannel, or "pggf" when that is empty.
std::string ResolveReportQid(const std::string& stored_qid);

// The report's "systemver": |os_name| (already ending in "_32" or "_64"), an
// underscore and |native_bits|, e.g. "window-10_64_64". Pure.
std::string FormatSystemver(const std::wstring& os_name, int native_bits);

// Fills |record| with every field of the report except "timestamp", which
// Prepare adds.
void FillReportFields(CReportRecord* record, const std::string& qid);

#endif  // TRELLUNE_REPORT_UNINSTALL_REPORTER_H_
