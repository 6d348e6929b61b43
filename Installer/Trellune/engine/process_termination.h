// Ending the product's programs before its files are removed, so that as few
// files as possible are still held open when the removal steps run. Only the
// product's own programs are ended: a process counts as the product's when the
// image it runs lies inside the verified install folder, whatever its name
// shares with programs of others.
#ifndef TRELLUNE_ENGINE_PROCESS_TERMINATION_H_
#define TRELLUNE_ENGINE_PROCESS_TERMINATION_H_

#include <windows.h>

#include <string>

#include "engine/install_folder_guard.h"
#include "engine/util/scoped_win.h"

// The process step: |install_folder| (the script's install folder text) must
// pass CheckInstallFolder, so it must also be |program_folder|, the folder the
// uninstaller runs from; then EndProductProcesses runs on the final path of
// the folder the guard verified. Returns the guard's verdict: any other than
// kAccepted means that nothing was ended.
InstallFolderVerdict EndInstallFolderProcesses(const std::wstring& install_folder,
                                               const std::wstring& program_folder);

// EndInstallFolderProcesses with the running program's own folder.
InstallFolderVerdict EndInstallFolderProcesses(const std::wstring& install_folder);

// Ends the product's running programs: the launcher "Pomerix.exe" (looked up
// twice, so that a second instance is ended too) and "Updater.exe", in that
// order. Each look-up takes a fresh process snapshot and ends the first
// process of that name (ignoring case) whose image lies inside
// |install_folder|, the final path of the verified install folder
// (VerifiedFolder::path); processes of the same name elsewhere are passed
// over. The process is terminated with exit code 2 through the handle its
// image was read from, so a process id reused meanwhile cannot redirect it,
// and waited for (at most five seconds) before the next look-up. A process
// that cannot be opened (another user's, or one with higher rights) keeps
// running. An empty |install_folder| ends nothing. Returns how many processes
// were ended.
int EndProductProcesses(const std::wstring& install_folder);

// The first process, in a new snapshot of all processes, whose executable
// file name (without folder) equals |exe_name| ignoring case and whose image
// lies inside the folder whose final path is |install_folder|: opened to be
// terminated, waited for and asked its image. Invalid when there is none.
ScopedHandle OpenProcessInFolder(const std::wstring& exe_name, const std::wstring& install_folder);

// The final path of the image file that |process| runs (the handle needs
// PROCESS_QUERY_LIMITED_INFORMATION): the image name read from the process
// handle, that file opened and the system's final path of it taken (links
// resolved, long names, no "\\?\"). Empty when any of it fails.
std::wstring ProcessImageFinalPath(HANDLE process);

// True when the final path |image| lies inside the folder whose final path
// is |folder| (at any depth; not the folder itself), compared without regard
// to case. False when either is empty. Pure.
bool IsImageInFolder(const std::wstring& image, const std::wstring& folder);

// The id of the first process, in a new snapshot of all processes, whose
// executable file name (without folder) equals |exe_name| ignoring case; 0
// when there is none or the snapshot cannot be taken. Its folder is not
// looked at.
DWORD FindProcessIdByName(const std::wstring& exe_name);

#endif  // TRELLUNE_ENGINE_PROCESS_TERMINATION_H_
