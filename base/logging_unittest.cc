/*
 * Checks the pure text helpers (line prefix, severity names, file and lock names) against fixed
 * inputs, then real LOG statements written to a temporary file per test. Each file test points
 * log_file at its own path, calls InitLogging, logs, and calls InitLogging with default settings
 * before reading the file back and deleting it. The file tests match the prefix by pattern because
 * the time and line numbers vary.
 */
#include "base/logging.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace logging {
namespace {

// Only month, day, hour, minute and second reach the prefix (MMDD/hhmmss), so the fixed year and
// zero milliseconds never affect an expected string.
SYSTEMTIME Time(WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME t{};
  t.wYear = 2024;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  return t;
}

// Month 12, day 12 and 23:45:01 give "1212/234501". The early fields (1, 2, 3:04:05) show each
// part padded to two digits as "0102/030405". Folders are cut from both backslash and
// forward-slash paths.
TEST(LoggingTest, LinePrefix) {
  LoggingSettings launcher;  // the defaults are the launcher's settings
  LoggingSettings everything;
  // Turns on every optional part, so one string checks the order pid, tid, time, tick.
  everything.process_id = everything.thread_id = everything.tick_count = true;
  LoggingSettings bare;
  bare.timestamp = false;

  LinePrefixFields error;
  error.severity = LOG_ERROR;
  error.file = "C:\\src\\launcher\\main_loader.cc";
  error.line = 87;
  error.local_time = Time(12, 12, 23, 45, 1);
  error.process_id = 42;
  error.thread_id = 7;
  error.tick_count = 123456;

  LinePrefixFields early = error;
  early.severity = LOG_INFO;
  early.file = "base/logging.cc";
  early.line = 5;
  early.local_time = Time(1, 2, 3, 4, 5);

  struct Case {
    const LinePrefixFields& fields;
    const LoggingSettings& settings;
    const char* expected;
  } cases[] = {
      {error, launcher, "[1212/234501:ERROR:main_loader.cc(87)] "},
      {early, launcher, "[0102/030405:INFO:logging.cc(5)] "},
      {error, everything, "[42:7:1212/234501:123456:ERROR:main_loader.cc(87)] "},
      {error, bare, "[ERROR:main_loader.cc(87)] "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, FormatLinePrefix(c.fields, c.settings));
}

TEST(LoggingTest, SeverityNames) {
  EXPECT_EQ("INFO", SeverityName(LOG_INFO));
  EXPECT_EQ("WARNING", SeverityName(LOG_WARNING));
  EXPECT_EQ("ERROR", SeverityName(LOG_ERROR));
  EXPECT_EQ("ERROR_REPORT", SeverityName(LOG_ERROR_REPORT));
  EXPECT_EQ("FATAL", SeverityName(LOG_FATAL));
  EXPECT_EQ("VERBOSE1", SeverityName(-1));
  EXPECT_EQ("VERBOSE3", SeverityName(-3));
}

// An empty module path has no backslash, so only the file name is left. The lock name keeps the
// drive colon and only swaps the backslashes.
TEST(LoggingTest, FileAndLockNames) {
  EXPECT_EQ(L"C:\\Program Files\\Pomerix\\debug.log",
            LogFileBesideModule(L"C:\\Program Files\\Pomerix\\Pomerix.exe"));
  EXPECT_EQ(L"debug.log", LogFileBesideModule(L""));
  EXPECT_EQ(L"Global\\C:/Program Files/Pomerix/debug.log",
            LogFileLockName(L"C:\\Program Files\\Pomerix\\debug.log"));
}

// GetTempPathW returns the folder with its trailing backslash and a length without the terminator,
// so the name is appended directly. The process id keeps concurrent test runs apart.
std::wstring TempFile(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir, length) + name + std::to_wstring(GetCurrentProcessId()) + L".log";
}

// Read and write sharing lets the file be read even while the logger holds it, and a missing file
// gives no lines. A last piece without a line feed is marked, so an unterminated line fails any
// exact comparison.
std::vector<std::string> ReadLines(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read)
    text.append(buffer, read);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start) + "<no line feed>");
  return lines;
}

// The pre-written 12-byte "earlier run\n" must survive both InitLogging calls, which shows the
// file is appended to. The four expected lines are that one plus one per LOG statement.
TEST(LoggingTest, AppendsFormattedLinesToTheFile) {
  const std::wstring path = TempFile(L"pomerix-logging-");
  {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(file, "earlier run\n", 12, &written, nullptr);
    CloseHandle(file);
  }
  LoggingSettings settings;
  settings.log_file = path;
  InitLogging(settings);
  LOG(ERROR) << "Invalid command line version: " << std::wstring(L"abc\u5378");
  LOG(INFO) << "count " << 3 << ' ' << -4;
  InitLogging(settings);  // reopening must not truncate
  LOG(WARNING) << L"wide " << L'x';
  InitLogging(LoggingSettings());

  std::vector<std::string> lines = ReadLines(path);
  DeleteFileW(path.c_str());
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ("earlier run", lines[0]);
  const std::regex prefix(R"(\[\d{4}/\d{6}:(ERROR|INFO|WARNING):logging_unittest\.cc\(\d+\)\] .*)");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], prefix)) << lines[i];
  EXPECT_NE(std::string::npos, lines[1].find(":ERROR:"));
  // The wide text must arrive as UTF-8 bytes, not as UTF-16 units or narrowed characters.
  EXPECT_EQ("] Invalid command line version: abc\xE5\x8D\xB8", lines[1].substr(lines[1].find("] ")));
  EXPECT_EQ("] count 3 -4", lines[2].substr(lines[2].find("] ")));
  EXPECT_EQ("] wide x", lines[3].substr(lines[3].find("] ")));
}

constexpr int kLinesEach = 50;

// The thread index comes in through the pointer argument and picks the letter, so each
// 3000-character body is one letter repeated. Lines mixed between threads would show a second
// letter or a wrong length.
DWORD WINAPI WriteLines(void* arg) {
  const std::string body(3000, static_cast<char>('a' + reinterpret_cast<intptr_t>(arg)));
  for (int i = 0; i < kLinesEach; ++i) LOG(ERROR) << body;
  return 0;
}

int g_evaluations = 0;
int Evaluate() {
  return ++g_evaluations;
}

// With the minimum at ERROR, the WARNING statement takes the (void)0 side of the conditional in
// LOG, so Evaluate is never called. The file is deleted first, so only this test's line is
// counted.
TEST(LoggingTest, StatementsBelowMinimumAreNotEvaluated) {
  const std::wstring path = TempFile(L"pomerix-logging-min-");
  DeleteFileW(path.c_str());
  LoggingSettings settings;
  settings.log_file = path;
  settings.min_severity = LOG_ERROR;
  InitLogging(settings);
  g_evaluations = 0;
  LOG(WARNING) << Evaluate();
  EXPECT_EQ(0, g_evaluations);
  LOG(ERROR) << Evaluate();
  EXPECT_EQ(1, g_evaluations);
  InitLogging(LoggingSettings());
  EXPECT_EQ(1u, ReadLines(path).size());
  DeleteFileW(path.c_str());
}

TEST(LoggingTest, LinesFromManyThreadsStayWhole) {
  const std::wstring path = TempFile(L"pomerix-logging-threads-");
  DeleteFileW(path.c_str());
  LoggingSettings settings;
  settings.log_file = path;
  InitLogging(settings);
  constexpr int kThreads = 4;
  HANDLE threads[kThreads];
  for (intptr_t t = 0; t < kThreads; ++t)
    threads[t] = CreateThread(nullptr, 0, WriteLines, reinterpret_cast<void*>(t), 0, nullptr);
  WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  for (HANDLE thread : threads) CloseHandle(thread);
  InitLogging(LoggingSettings());

  std::vector<std::string> lines = ReadLines(path);
  DeleteFileW(path.c_str());
  ASSERT_EQ(static_cast<size_t>(kThreads * kLinesEach), lines.size());
  for (const std::string& line : lines) {
    // The prefix is cut at its first "] ", which cannot occur inside a body of letters.
    std::string body = line.substr(line.find("] ") + 2);
    ASSERT_EQ(3000u, body.size());
    EXPECT_EQ(std::string::npos, body.find_first_not_of(body[0]));
  }
}

}  // namespace
}  // namespace logging
