// Ending the product's programs before its files are removed, so that as few
// files as possible are still held open when the removal steps run.
#ifndef TRELLUNE_ENGINE_PROCESS_TERMINATION_H_
#define TRELLUNE_ENGINE_PROCESS_TERMINATION_H_

#include <windows.h>

#include <string>

// Ends, by executable file name alone, the product's running programs: the
// launcher "Pomerix.exe" (looked up twice, so that a second instance is ended
// too) and "Updater.exe", wherever they run from. Each name is looked up in a
// fresh process snapshot and the process found is terminated with exit code 2
// and waited for (at most five seconds each) before the next look-up. Nobody
// is asked; a process that cannot be opened (another user's, or one with
// higher rights) keeps running. Always returns true.
bool EndProductProcesses();

// The id of the first process, in a new snapshot of all processes, whose
// executable file name (without folder) equals |exe_name| ignoring case; 0
// when there is none or the snapshot cannot be taken.
DWORD FindProcessIdByName(const std::wstring& exe_name);

#endif  // TRELLUNE_ENGINE_PROCESS_TERMINATION_H_
