// The process-wide crash-dump writer: an unhandled exception on any thread
// writes "<executable path>.dmp" (a minidump with the data sections of all
// modules) beside the executable, and the process ends without the system's
// error dialog. The filter is installed during static initialisation (see
// crash_dump_installer.cc) and the filter it replaced is put back at a
// normal process exit.
#ifndef TRELLUNE_WIZARD_CRASH_DUMP_H_
#define TRELLUNE_WIZARD_CRASH_DUMP_H_

#include <windows.h>

// The system exception a C++ exception becomes when nothing catches it: the
// terminate handler installed with the filter raises it on the throwing
// thread, so that the filter sees it instead of the C++ runtime's abort.
constexpr DWORD kUncaughtCppExceptionCode = 0xE0434301;

// The unhandled-exception filter. Writes the dump (overwriting an earlier
// one) and returns EXCEPTION_EXECUTE_HANDLER; a dump that cannot be written
// is skipped. It is written only when the executable's folder passes the
// verified-folder check and the entry at the dump's path is missing or a
// plain file with exactly one name there: never through a link, nor into a
// second name of another file. When two threads fail at once, the first writes the dump and
// the second waits for the process to end, so that the file holds one
// complete dump. Never calls the previous filter.
LONG WINAPI CrashDumpFilter(EXCEPTION_POINTERS* pointers);

// Installs CrashDumpFilter, keeping the filter it replaces, makes
// std::terminate raise kUncaughtCppExceptionCode on the calling thread, and
// registers RestorePreviousCrashFilter to run at normal exit. Meant to run once,
// before the entry point.
void InstallCrashDumpFilter();

// Puts back the filter that InstallCrashDumpFilter replaced.
void RestorePreviousCrashFilter();

// The terminate handler: raises kUncaughtCppExceptionCode on the calling
// thread, which the filter then records. Does not return.
[[noreturn]] void RaiseUncaughtCppException();

#endif  // TRELLUNE_WIZARD_CRASH_DUMP_H_
