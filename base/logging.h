#ifndef BASE_LOGGING_H_
#define BASE_LOGGING_H_

#include <windows.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "base/strings/string_number_conversions.h"

// Log statements:  LOG(ERROR) << "Could not open " << path;
//
// A statement builds one line and emits it when the statement ends. Wide text
// is written as UTF-8. Lines go, by default, to "debug.log" beside the
// executable, appended under a named mutex so that several processes can share
// the file without mixing their lines. Statements below the minimum severity
// are not evaluated at all.

namespace logging {

using LogSeverity = int;
constexpr LogSeverity LOG_VERBOSE = -1;  // -n prints as "VERBOSEn"
constexpr LogSeverity LOG_INFO = 0;
constexpr LogSeverity LOG_WARNING = 1;
constexpr LogSeverity LOG_ERROR = 2;
constexpr LogSeverity LOG_ERROR_REPORT = 3;
constexpr LogSeverity LOG_FATAL = 4;
// <windows.h> defines ERROR as 0, so LOG(ERROR) pastes into LOG_0.
constexpr LogSeverity LOG_0 = LOG_ERROR;

// Where lines go and what their prefix holds. The defaults are what the
// launcher runs with; nothing in it changes them.
struct LoggingSettings {
  bool log_to_file = true;
  bool log_to_debug_output = false;
  // Empty: "debug.log" in the executable's folder.
  std::wstring log_file;
  LogSeverity min_severity = LOG_INFO;
  bool timestamp = true;
  bool process_id = false;
  bool thread_id = false;
  bool tick_count = false;
};

// Replaces the settings. The log file and its lock are reopened at the next
// line. Not thread-safe against concurrent log statements.
void InitLogging(const LoggingSettings& settings);

LogSeverity GetMinLogLevel();

// "INFO", "WARNING", "ERROR", "ERROR_REPORT", "FATAL", "VERBOSEn" for -n,
// "UNKNOWN" above FATAL.
std::string SeverityName(LogSeverity severity);

// What a line's prefix is made of, gathered by the caller so that the
// formatting itself is plain text work.
struct LinePrefixFields {
  LogSeverity severity = LOG_INFO;
  const char* file = "";
  int line = 0;
  SYSTEMTIME local_time{};
  DWORD process_id = 0;
  DWORD thread_id = 0;
  DWORD tick_count = 0;
};

// "[" + optional "pid:" "tid:" + optional "MMDD/hhmmss:" + optional "tick:" +
// severity + ":" + file name without folders + "(" line ")] ", the optional
// parts as |settings| switches them on. Example:
// "[1212/234501:ERROR:main_loader.cc(87)] ".
std::string FormatLinePrefix(const LinePrefixFields& fields, const LoggingSettings& settings);

// The default log file for the executable at |module_path|: its text up to and
// including the last "\" followed by "debug.log".
std::wstring LogFileBesideModule(std::wstring_view module_path);

// The name of the mutex guarding |log_file|: "Global\" + the path with every
// "\" turned into "/" (a mutex name may not hold "\" past its namespace).
std::wstring LogFileLockName(std::wstring_view log_file);

// Collects the pieces of one line.
class LogStream {
 public:
  LogStream& operator<<(const char* text) { text_.append(text ? text : "(null)"); return *this; }
  LogStream& operator<<(std::string_view text) { text_.append(text); return *this; }
  LogStream& operator<<(char c) { text_.push_back(c); return *this; }
  LogStream& operator<<(const wchar_t* text);
  LogStream& operator<<(std::wstring_view text);
  LogStream& operator<<(wchar_t c) { return *this << std::wstring_view(&c, 1); }
  template <typename Number, typename = std::enable_if_t<std::is_integral_v<Number>>>
  LogStream& operator<<(Number value) {
    text_.append(base::NumberToString(static_cast<int64_t>(value)));
    return *this;
  }

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// One log line in the making; written out by the destructor.
class LogMessage {
 public:
  LogMessage(const char* file, int line, LogSeverity severity);
  ~LogMessage();
  LogMessage(const LogMessage&) = delete;
  LogMessage& operator=(const LogMessage&) = delete;

  LogStream& stream() { return stream_; }

 private:
  const char* file_;
  int line_;
  LogSeverity severity_;
  LogStream stream_;
};

// Turns the streaming expression into void so that it can sit in the ?: of LOG.
class LogMessageVoidify {
 public:
  void operator&(LogStream&) {}
};

}  // namespace logging

#define LOG_IS_ON(severity) (::logging::LOG_##severity >= ::logging::GetMinLogLevel())

#define LOG(severity)                                  \
  !LOG_IS_ON(severity) ? (void)0                       \
                       : ::logging::LogMessageVoidify() & \
                             ::logging::LogMessage(__FILE__, __LINE__, ::logging::LOG_##severity).stream()

#endif  // BASE_LOGGING_H_
