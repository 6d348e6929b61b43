#include "report/report_endpoint.h"

// Generated at configure time: kReportUrl and kReportCaPem.
#include "report/report_endpoint_config.h"

const char* ReportUrl() {
  return kReportUrl;
}

const std::string& BuiltInReportCaPem() {
  // Function-local so that first use from any thread builds it exactly once.
  static const std::string pem(kReportCaPem);
  return pem;
}
