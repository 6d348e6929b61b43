// A small program for the end-to-end tests of the uninstall report. It runs
// under Wine against the statistics receiver.
//
//   report_probe send [--url=URL] [--settings=INI] [--repeat=N]
//       loads the install settings (defaults, then the user settings file,
//       which --settings replaces), and calls the sender N times (default 2)
//       with the stored channel identity, as the report step does; without
//       --url, the process-wide sender and its built-in endpoint.
//   report_probe post --url=URL [--debug]
//       posts one report body with CHttpClient::HttpsPost (no CA file), with
//       tracing when --debug is given.
//
// Standard output belongs to the client's trace; the probe's own findings go
// to standard error as "key=value" lines. Exit code 0 unless the arguments
// are wrong.
#include <winsock2.h>  // before windows.h, for libcurl
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/qid_global.h"
#include "engine/settings_store.h"
#include "engine/util/byte_buffer.h"
#include "engine/util/text_encoding.h"
#include "report/http_client.h"
#include "report/report_record.h"
#include "report/uninstall_reporter.h"

namespace {

bool TakeOption(const std::string& arg, const char* name, std::string* value) {
  const std::string prefix = std::string("--") + name + "=";
  if (arg.compare(0, prefix.size(), prefix) != 0) return false;
  *value = arg.substr(prefix.size());
  return true;
}

int Send(const std::string& url, const std::string& settings, int repeat) {
  SettingsStore& store = SettingsStore::Instance();
  store.LoadDefaults();
  if (!settings.empty()) store.Set(kSettingUserDataFilePath, AnsiToWide(settings));
  CQidGlobal().Load();
  const std::string qid = WideToAnsi(store.Get(kSettingQid));

  CUninstallReporter own(url);
  CUninstallReporter& reporter = url.empty() ? CUninstallReporter::Instance() : own;
  const ULONGLONG start = GetTickCount64();
  for (int i = 0; i < repeat; ++i) reporter.Send(qid);
  std::fprintf(stderr, "reported=%d\nelapsed_ms=%llu\n", reporter.reported() ? 1 : 0,
               static_cast<unsigned long long>(GetTickCount64() - start));
  return 0;
}

int Post(const std::string& url, bool debug) {
  CReportRecord record;
  FillReportFields(&record, "pggf");
  const std::string body = record.Build();
  CHttpClient client;
  client.debug = debug;
  ByteBuffer response;
  const ULONGLONG start = GetTickCount64();
  const int result = client.HttpsPost(url.c_str(), body.c_str(), &response, nullptr);
  std::fprintf(stderr, "result=%d\nelapsed_ms=%llu\nresponse_bytes=%u\n", result,
               static_cast<unsigned long long>(GetTickCount64() - start), response.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: report_probe send|post --url=URL [options]\n");
    return 2;
  }
  const std::string mode = argv[1];
  std::string url, settings, value;
  int repeat = 2;
  bool debug = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (TakeOption(arg, "url", &url) || TakeOption(arg, "settings", &settings)) continue;
    if (TakeOption(arg, "repeat", &value)) {
      repeat = std::atoi(value.c_str());
      continue;
    }
    if (arg == "--debug") {
      debug = true;
      continue;
    }
    std::fprintf(stderr, "report_probe: unknown argument %s\n", arg.c_str());
    return 2;
  }
  if (url.empty() && mode != "send") {
    std::fprintf(stderr, "report_probe: --url is required\n");
    return 2;
  }
  if (mode == "send") return Send(url, settings, repeat);
  if (mode == "post") return Post(url, debug);
  std::fprintf(stderr, "report_probe: unknown mode %s\n", mode.c_str());
  return 2;
}
