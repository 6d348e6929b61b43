// Where the uninstall report goes, fixed when the program is built (the
// SWEEPORA_REPORT_URL and SWEEPORA_REPORT_CA_FILE build settings).
#ifndef TRELLUNE_REPORT_REPORT_ENDPOINT_H_
#define TRELLUNE_REPORT_REPORT_ENDPOINT_H_

#include <string>

// The statistics service's URL: scheme https, path "/Tj/unins_detail".
// Zero-terminated, static storage.
const char* ReportUrl();

// PEM text of CA certificates that secure transfers trust in addition to the
// Windows root store; empty when the build named none. Static storage.
const std::string& BuiltInReportCaPem();

#endif  // TRELLUNE_REPORT_REPORT_ENDPOINT_H_
