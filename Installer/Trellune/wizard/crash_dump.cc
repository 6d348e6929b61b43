#include "wizard/crash_dump.h"

#include <dbghelp.h>

#include <cstdlib>
#include <exception>

#include "engine/util/scoped_win.h"

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;
// The thread writing a dump, 0 while none does.
volatile LONG g_dumping_thread = 0;

void WriteDump(EXCEPTION_POINTERS* pointers) {
  wchar_t path[MAX_PATH + 8] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0) return;
  lstrcatW(path, L".dmp");
  ScopedHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, 0,
                                nullptr));
  if (!file) return;
  MINIDUMP_EXCEPTION_INFORMATION exception = {};
  exception.ThreadId = GetCurrentThreadId();
  exception.ExceptionPointers = pointers;
  exception.ClientPointers = TRUE;
  // A failed write leaves a partial file; the process ends all the same.
  MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file.get(), MiniDumpWithDataSegs,
                    &exception, nullptr, nullptr);
}

}  // namespace

// With this toolchain a C++ exception that nothing catches ends in
// std::terminate and the runtime's abort, which never reaches the
// unhandled-exception filter: no dump, perhaps the runtime's message box.
// Raising a system exception here, on the thread that threw, hands the failure
// to the filter like any other.
void RaiseUncaughtCppException() {
  RaiseException(kUncaughtCppExceptionCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  // Only when the system itself gave up on the exception.
  TerminateProcess(GetCurrentProcess(), kUncaughtCppExceptionCode);
  for (;;) Sleep(INFINITE);
}

LONG WINAPI CrashDumpFilter(EXCEPTION_POINTERS* pointers) {
  const LONG self = static_cast<LONG>(GetCurrentThreadId());
  const LONG owner = InterlockedCompareExchange(&g_dumping_thread, self, 0);
  if (owner == self) return EXCEPTION_EXECUTE_HANDLER;  // failed inside its own dump
  if (owner != 0) {
    // Another thread is writing the dump and ends the process when done;
    // this thread must neither write over the file nor end it first.
    for (;;) Sleep(INFINITE);
  }
  WriteDump(pointers);
  return EXCEPTION_EXECUTE_HANDLER;
}

void RestorePreviousCrashFilter() { SetUnhandledExceptionFilter(g_previous_filter); }

void InstallCrashDumpFilter() {
  g_previous_filter = SetUnhandledExceptionFilter(CrashDumpFilter);
  std::set_terminate(RaiseUncaughtCppException);
  std::atexit(RestorePreviousCrashFilter);
}
