#include "wizard/crash_dump.h"

#include <dbghelp.h>

#include <cstdlib>
#include <exception>

#include "engine/verified_folder.h"

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER g_previous_filter = nullptr;
// The thread writing a dump, 0 while none does.
volatile LONG g_dumping_thread = 0;

// What the filter relies on: it runs in a process that has just failed,
// perhaps with a damaged heap, so it does little. It allocates only a few
// small strings and buffers (the folder check and the final-path question;
// the dump writer allocates more itself), throws nothing out, and gives up
// quietly at the first thing that does not go as expected. A failure inside
// it comes back to CrashDumpFilter on the same thread, which then lets the
// process end.
//
// The program may run elevated from a folder the user can write (a copy in
// the downloads folder), so the dump's path is the user's to plant things
// at: the folder must pass the verified-folder check, and the dump file is
// opened by handle in it and used only when it is a plain file with one name
// at the expected final path, so a link or a second name planted there never
// makes this process overwrite another file.
void WriteDump(EXCEPTION_POINTERS* pointers) {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;  // a cut-off path is not guessed at
  const wchar_t* name = path + length;
  while (name > path && name[-1] != L'\\' && name[-1] != L'/') --name;
  if (name == path) return;
  try {
    VerifiedFolder folder;
    const std::wstring folder_path(path, name - path);
    if (OpenVerifiedFolder(folder_path, false, &folder) != FolderCheck::kVerified) return;
    FileHandle file;
    if (OpenPlainFileInFolder(folder, std::wstring(name) + L".dmp", FileWriting::kOverwrite,
                              &file) != PlainFileCheck::kOpened)
      return;
    MINIDUMP_EXCEPTION_INFORMATION exception = {};
    exception.ThreadId = GetCurrentThreadId();
    exception.ExceptionPointers = pointers;
    exception.ClientPointers = TRUE;
    // A failed write leaves a partial file; the process ends all the same.
    MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file.get(),
                      MiniDumpWithDataSegs, &exception, nullptr, nullptr);
  } catch (...) {
    // Out of memory on the way: no dump.
  }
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
