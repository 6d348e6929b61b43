/*
 * Formats log lines and sends them to the debugger, stderr and, when enabled, one log file shared
 * between processes. A LogMessage collects text in its LogStream; its destructor builds the prefix
 * from the settings and writes the finished line. The file destination is process-wide state
 * guarded by an in-process lock. InitLogging resets that state and stores new settings. The next
 * file write picks the path, makes a named mutex from it so that processes using the same file
 * take turns, and opens the file, which then stays open.
 */
#include "base/logging.h"

#include <cstdio>

#include "base/synchronization/lock.h"
#include "base/strings/utf_string_conversions.h"

namespace logging {

namespace {

constexpr DWORD kModulePathChars = MAX_PATH;
constexpr wchar_t kLogFileName[] = L"debug.log";
constexpr wchar_t kFallbackLogFile[] = L".\\debug.log";
// Names in this namespace are visible across sessions, so processes in different sessions writing
// one file share one mutex.
constexpr wchar_t kLockNamespace[] = L"Global\\";

// Process-wide state of the file destination: settled at the first line and
// kept open for the rest of the process.
struct LogFileState {
  LoggingSettings settings;
  bool path_known = false;
  std::wstring path;
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE lock = nullptr;
};

LogFileState& State() {
  // The state is allocated once and never destroyed, so it stays usable while static objects are
  // being torn down.
  static LogFileState* state = new LogFileState();
  return *state;
}

// Serialises the threads of this process around the state above; the named
// mutex then serialises the processes.
base::Lock& StateLock() {
  static base::Lock* lock = new base::Lock();
  return *lock;
}

// Writes the last two decimal digits, zero-padded: 7 gives "07" and 123 gives "23".
void AppendTwoDigits(int value, std::string* out) {
  out->push_back(static_cast<char>('0' + value / 10 % 10));
  out->push_back(static_cast<char>('0' + value % 10));
}

std::wstring DefaultLogFile() {
  wchar_t module[kModulePathChars];
  // |length| is the count of characters copied; 0 leaves an empty path, which LogFileBesideModule
  // turns into a bare "debug.log".
  DWORD length = GetModuleFileNameW(nullptr, module, kModulePathChars);
  return LogFileBesideModule(std::wstring_view(module, length));
}

HANDLE OpenForAppend(const std::wstring& path) {
  // OPEN_ALWAYS creates a missing file and keeps an existing one's contents; shared write access
  // lets other processes hold it open too.
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteAll(HANDLE file, const std::string& text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    DWORD written = 0;
    // Stops at a failed or zero-length write instead of retrying; the rest of the line is not
    // written.
    if (!WriteFile(file, data, static_cast<DWORD>(left), &written, nullptr) || written == 0) return;
    data += written;
    left -= written;
  }
}

// Appends |line| to the log file under the cross-process lock. A file that
// cannot be opened loses the line; a lock that cannot be made leaves the line
// unlocked. Both are tried again at the next line.
void WriteToLogFile(const std::string& line) {
  base::AutoLock hold(StateLock());
  LogFileState& state = State();
  if (!state.path_known) {
    // An empty log_file setting means debug.log beside the running executable.
    state.path = state.settings.log_file.empty() ? DefaultLogFile() : state.settings.log_file;
    state.path_known = true;
  }
  // Every process using the same path asks for the same name, and CreateMutexW hands back the
  // existing mutex when another process made it first.
  if (!state.lock) state.lock = CreateMutexW(nullptr, FALSE, LogFileLockName(state.path).c_str());
  // An abandoned mutex (its last owner died) is still ours to use.
  bool locked = state.lock && WaitForSingleObject(state.lock, INFINITE) != WAIT_FAILED;
  if (state.file == INVALID_HANDLE_VALUE) {
    state.file = OpenForAppend(state.path);
    // When the chosen path cannot be opened, debug.log in the current directory is tried.
    if (state.file == INVALID_HANDLE_VALUE) state.file = OpenForAppend(kFallbackLogFile);
  }
  if (state.file != INVALID_HANDLE_VALUE) {
    // The end moves whenever another process writes; seek under the lock.
    SetFilePointer(state.file, 0, nullptr, FILE_END);
    WriteAll(state.file, line);
  }
  // Releases only a mutex that was actually waited on.
  if (locked) ReleaseMutex(state.lock);
}

}  // namespace

void InitLogging(const LoggingSettings& settings) {
  base::AutoLock hold(StateLock());
  LogFileState& state = State();
  // Closing both handles and resetting the state makes the next write choose the path again,
  // remake the mutex and reopen the file under the new settings.
  if (state.file != INVALID_HANDLE_VALUE) CloseHandle(state.file);
  if (state.lock) CloseHandle(state.lock);
  state = LogFileState();
  state.settings = settings;
}

LogSeverity GetMinLogLevel() {
  return State().settings.min_severity;
}

std::string SeverityName(LogSeverity severity) {
  static const char* const kNames[] = {"INFO", "WARNING", "ERROR", "ERROR_REPORT", "FATAL"};
  // Negative severities are verbose levels: -2 gives "VERBOSE2". The widening cast keeps the
  // negation in range for the most negative value.
  if (severity < 0) return "VERBOSE" + base::NumberToString(-static_cast<int64_t>(severity));
  if (severity <= LOG_FATAL) return kNames[severity];
  return "UNKNOWN";
}

std::string FormatLinePrefix(const LinePrefixFields& fields, const LoggingSettings& settings) {
  std::string prefix = "[";
  if (settings.process_id) prefix += base::NumberToString(fields.process_id) + ":";
  if (settings.thread_id) prefix += base::NumberToString(fields.thread_id) + ":";
  // The time is written as MMDD/HHMMSS followed by a colon.
  if (settings.timestamp) {
    AppendTwoDigits(fields.local_time.wMonth, &prefix);
    AppendTwoDigits(fields.local_time.wDay, &prefix);
    prefix.push_back('/');
    AppendTwoDigits(fields.local_time.wHour, &prefix);
    AppendTwoDigits(fields.local_time.wMinute, &prefix);
    AppendTwoDigits(fields.local_time.wSecond, &prefix);
    prefix.push_back(':');
  }
  if (settings.tick_count) prefix += base::NumberToString(fields.tick_count) + ":";
  prefix += SeverityName(fields.severity);
  // Only the file's base name is kept: "src\base\x.cc" gives "x.cc". A null file gives an empty
  // name.
  std::string_view file = fields.file ? fields.file : "";
  size_t slash = file.find_last_of("\\/");
  if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
  prefix.push_back(':');
  prefix.append(file);
  prefix += "(" + base::NumberToString(fields.line) + ")] ";
  return prefix;
}

std::wstring LogFileBesideModule(std::wstring_view module_path) {
  // Keeps everything up to and including the last backslash: "C:\x\app.exe" gives
  // "C:\x\debug.log". A path without one gives a bare "debug.log".
  size_t slash = module_path.rfind(L'\\');
  std::wstring path(slash == std::wstring_view::npos ? std::wstring_view() : module_path.substr(0, slash + 1));
  return path + kLogFileName;
}

std::wstring LogFileLockName(std::wstring_view log_file) {
  std::wstring name = kLockNamespace;
  // Backslashes are reserved in kernel object names after the namespace prefix, so each becomes
  // "/"; the name still follows the whole log path, so one file maps to one mutex.
  for (wchar_t c : log_file) name.push_back(c == L'\\' ? L'/' : c);
  return name;
}

LogStream& LogStream::operator<<(const wchar_t* text) {
  // A null pointer is logged as "(null)".
  return *this << std::wstring_view(text ? text : L"(null)");
}

LogStream& LogStream::operator<<(std::wstring_view text) {
  // Wide text is stored as UTF-8 so that the line can be written out as bytes.
  text_.append(base::WideToUTF8(text));
  return *this;
}

LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : file_(file), line_(line), severity_(severity) {}

LogMessage::~LogMessage() {
  const LoggingSettings settings = State().settings;
  LinePrefixFields fields;
  fields.severity = severity_;
  fields.file = file_;
  fields.line = line_;
  GetLocalTime(&fields.local_time);
  fields.process_id = GetCurrentProcessId();
  fields.thread_id = GetCurrentThreadId();
  fields.tick_count = GetTickCount();
  std::string line = FormatLinePrefix(fields, settings) + stream_.text() + "\n";

  // Debug output also copies every line to stderr; otherwise only LOG_ERROR and above reach
  // stderr.
  if (settings.log_to_debug_output) {
    OutputDebugStringA(line.c_str());
    fwrite(line.data(), 1, line.size(), stderr);
  } else if (severity_ >= LOG_ERROR) {
    fwrite(line.data(), 1, line.size(), stderr);
  }
  // The file write does not depend on the choice above.
  if (settings.log_to_file) WriteToLogFile(line);
}

}  // namespace logging
