// The crash-dump filter, for real: its installation before the entry point,
// and dumps written by a probe program that fails on purpose.
#include "wizard/crash_dump.h"

#include <dbghelp.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "engine/testing/removal_test_support.h"

namespace {

std::wstring ProbePath() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"crash_dump_probe.exe";
}

// Runs the probe with |mode|; returns its exit code and standard output.
DWORD RunProbe(const wchar_t* mode, std::string* output) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  EXPECT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 0));
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  std::wstring command = L"\"" + ProbePath() + L"\" " + mode;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                &startup, &process);
  CloseHandle(write_end);
  EXPECT_TRUE(started);
  if (!started) {
    CloseHandle(read_end);
    return 0xFFFFFFFF;
  }
  char chunk[256];
  DWORD got = 0;
  while (ReadFile(read_end, chunk, sizeof(chunk), &got, nullptr) && got > 0) output->append(chunk, got);
  CloseHandle(read_end);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 60000));
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return code;
}

std::set<DWORD> ThreadIds(const std::string& output) {
  std::set<DWORD> ids;
  std::istringstream lines(output);
  unsigned long id;
  while (lines >> id) ids.insert(static_cast<DWORD>(id));
  return ids;
}

// The failing thread and exception code recorded in the dump at |path|.
bool ReadDumpException(const std::wstring& path, DWORD* thread_id, DWORD* code) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  void* view = mapping != nullptr ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
  bool found = false;
  if (view != nullptr) {
    MINIDUMP_DIRECTORY* directory = nullptr;
    void* stream = nullptr;
    ULONG size = 0;
    if (memcmp(view, "MDMP", 4) == 0 &&
        MiniDumpReadDumpStream(view, ExceptionStream, &directory, &stream, &size) &&
        size >= sizeof(MINIDUMP_EXCEPTION_STREAM)) {
      auto* exception = static_cast<MINIDUMP_EXCEPTION_STREAM*>(stream);
      *thread_id = exception->ThreadId;
      *code = exception->ExceptionRecord.ExceptionCode;
      found = true;
    }
    UnmapViewOfFile(view);
  }
  if (mapping != nullptr) CloseHandle(mapping);
  CloseHandle(file);
  return found;
}

class CrashDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dump_ = ProbePath() + L".dmp";
    marker_ = ProbePath() + L".previous";
    DeleteFileW(dump_.c_str());
    DeleteFileW(marker_.c_str());
  }
  std::wstring dump_;
  std::wstring marker_;
};

TEST(CrashDumpInstall, FilterIsInPlaceBeforeTheEntryPoint) {
  LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(nullptr);
  SetUnhandledExceptionFilter(current);
  EXPECT_EQ(&CrashDumpFilter, current);
}

TEST_F(CrashDumpTest, FailureOnSecondThreadWritesDumpNamedAfterExecutable) {
  std::string output;
  DWORD exit_code = RunProbe(L"thread", &output);
  EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), exit_code);
  std::set<DWORD> ids = ThreadIds(output);
  ASSERT_EQ(1u, ids.size()) << output;
  DWORD thread_id = 0, code = 0;
  ASSERT_TRUE(ReadDumpException(dump_, &thread_id, &code));
  EXPECT_EQ(*ids.begin(), thread_id);
  EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), code);
}

// A C++ exception that leaves a thread ends as a system exception in the
// filter, like any other failure: one dump naming the throwing thread, and no
// word from the C++ runtime (whose abort would bypass the filter).
// The same holds with the runtime's default terminate handler put back
// (std::set_terminate(nullptr)), which is also the handler before the filter's
// installation: the program defines it.
TEST_F(CrashDumpTest, UncaughtExceptionWritesDump) {
  for (const wchar_t* mode : {L"throw", L"default"}) {
    SCOPED_TRACE(::testing::Message() << "probe " << mode);
    DeleteFileW(dump_.c_str());
    std::string output;
    DWORD exit_code = RunProbe(mode, &output);
    EXPECT_EQ(kUncaughtCppExceptionCode, exit_code);
    std::set<DWORD> ids = ThreadIds(output);
    ASSERT_EQ(1u, ids.size()) << output;
    EXPECT_EQ(std::string::npos, output.find_first_not_of("0123456789\r\n")) << output;
    DWORD thread_id = 0, code = 0;
    ASSERT_TRUE(ReadDumpException(dump_, &thread_id, &code));
    EXPECT_EQ(*ids.begin(), thread_id);
    EXPECT_EQ(kUncaughtCppExceptionCode, code);
  }
}

TEST_F(CrashDumpTest, TwoSimultaneousFailuresLeaveOneCompleteDump) {
  std::string output;
  DWORD exit_code = RunProbe(L"two", &output);
  EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), exit_code);
  std::set<DWORD> ids = ThreadIds(output);
  ASSERT_EQ(2u, ids.size()) << output;
  DWORD thread_id = 0, code = 0;
  ASSERT_TRUE(ReadDumpException(dump_, &thread_id, &code));
  EXPECT_EQ(1u, ids.count(thread_id));
}

// An earlier dump (a plain file with one name) is reused and emptied first:
// what is left holds the new dump only.
TEST_F(CrashDumpTest, EarlierDumpIsOverwritten) {
  const std::string earlier(1 << 20, 'x');
  ASSERT_TRUE(removal_testing::WriteTestFile(dump_, earlier));
  std::string output;
  EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), RunProbe(L"thread", &output));
  DWORD thread_id = 0, code = 0;
  ASSERT_TRUE(ReadDumpException(dump_, &thread_id, &code));
  EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), code);
  EXPECT_LT(removal_testing::FileSize(dump_), static_cast<long long>(earlier.size()));
}

// The program may run elevated from a folder its user can write: a link or a
// second name planted at the dump's path never makes a crash write to another
// file (nor create one elsewhere); no dump is written then.
TEST_F(CrashDumpTest, NeverWritesThroughALinkOrIntoAFileWithOtherNames) {
  namespace rt = removal_testing;
  rt::ScratchFolder elsewhere;
  const std::wstring victim = elsewhere.Child(L"win.ini");
  const std::wstring absent = elsewhere.Child(L"planted.dll");
  const std::string content = "[windows]";
  if (rt::UnixPathOf(victim).empty())
    GTEST_SKIP() << "links are made from the Unix side, which needs Wine";
  enum Plant { kSymlink, kHardLink, kDanglingSymlink };
  for (Plant plant : {kSymlink, kHardLink, kDanglingSymlink}) {
    SCOPED_TRACE(::testing::Message() << "plant " << plant);
    ASSERT_TRUE(rt::WriteTestFile(victim, content));
    DeleteFileW(dump_.c_str());
    switch (plant) {
      case kSymlink:
        ASSERT_TRUE(rt::MakeUnixSymlink(rt::UnixPathOf(victim), dump_));
        break;
      case kHardLink:
        ASSERT_TRUE(rt::MakeUnixHardLink(victim, dump_));
        break;
      case kDanglingSymlink:
        // Made to a file that then goes: a dangling link does not show to
        // Windows programs, so its making could not be waited for.
        ASSERT_TRUE(rt::WriteTestFile(absent));
        ASSERT_TRUE(rt::MakeUnixSymlink(rt::UnixPathOf(absent), dump_));
        ASSERT_TRUE(DeleteFileW(absent.c_str()));
        break;
    }
    std::string output;
    EXPECT_EQ(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), RunProbe(L"thread", &output));
    EXPECT_EQ(static_cast<long long>(content.size()), rt::FileSize(victim));
    EXPECT_FALSE(rt::PathExists(absent));
    if (plant == kDanglingSymlink) rt::WriteTestFile(absent);  // so that its removal shows
    rt::RemoveUnixLink(dump_);
    DeleteFileW(absent.c_str());
  }
}

TEST_F(CrashDumpTest, AfterExitRestoreFailureGoesToPreviousFilter) {
  std::string output;
  RunProbe(L"exit", &output);
  EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(marker_.c_str()));
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dump_.c_str()));
}

}  // namespace
