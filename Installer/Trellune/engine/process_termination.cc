#include "engine/process_termination.h"

#include <tlhelp32.h>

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
    HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process_id);
    if (process) {
      if (::TerminateProcess(process, kTerminatedExitCode))
        ::WaitForSingleObject(process, kEndWaitMs);
      ::CloseHandle(process);
    }
  }
  return true;
}

DWORD FindProcessIdByName(const std::wstring& exe_name) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return 0;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  DWORD found = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    // The entry carries the file name only; the folder is never compared.
    if (::CompareStringOrdinal(entry.szExeFile, -1, exe_name.c_str(), -1, TRUE) == CSTR_EQUAL) {
      found = entry.th32ProcessID;
      break;
    }
  }
  ::CloseHandle(snapshot);
  return found;
}
