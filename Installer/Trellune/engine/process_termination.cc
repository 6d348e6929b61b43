#include "engine/process_termination.h"

#include <tlhelp32.h>

#include "engine/util/scoped_win.h"

namespace {

// The main executable stands twice: each look-up takes a new snapshot, so the
// second entry ends a second running instance.
const wchar_t* const kProductExecutables[] = {
    L"Pomerix.exe",
    L"Pomerix.exe",
    L"Updater.exe",
};

// The exit code a terminated product process ends with.
const UINT kTerminatedExitCode = 2;

// How long each ended process is waited for. TerminateProcess only starts the
// end: until the process is gone, the next snapshot still lists it, and the
// second look-up for the launcher would end the same process again instead of
// a second instance. Wine differs: there the process has ended by the time
// TerminateProcess returns, and the wait returns at once.
const DWORD kEndWaitMs = 5000;

}  // namespace

bool EndProductProcesses() {
  for (const wchar_t* name : kProductExecutables) {
    DWORD process_id = FindProcessIdByName(name);
    // Id 0 (nothing found) simply fails to open; neither result is examined,
    // a process that will not end is left to the delete-at-restart rule.
    ScopedHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process_id));
    if (process && ::TerminateProcess(process.get(), kTerminatedExitCode))
      ::WaitForSingleObject(process.get(), kEndWaitMs);
  }
  return true;
}

DWORD FindProcessIdByName(const std::wstring& exe_name) {
  ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot)
    return 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  DWORD found = 0;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    // The entry carries the file name only; the folder is never compared.
    if (::CompareStringOrdinal(entry.szExeFile, -1, exe_name.c_str(), -1, TRUE) == CSTR_EQUAL) {
      found = entry.th32ProcessID;
      break;
    }
  }
  return found;
}
