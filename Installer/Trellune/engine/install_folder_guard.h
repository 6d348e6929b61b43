// The check made before the install folder is removed. The uninstaller runs
// elevated, and the install path it is given comes from a per-user settings
// file, so a recursive delete only ever starts at a folder that is plainly the
// product's own: the folder the running uninstaller (Sweepora.exe, or its
// companion copy beside it) was started from, which the settings must name
// too; never a root, the Windows folder, a well-known system or user folder,
// never one reached through a link or named as a device or a share, and only
// one that holds the product's launcher or the running uninstaller directly.
// The checks are made on the opened folder, not on its path text alone.
#ifndef TRELLUNE_ENGINE_INSTALL_FOLDER_GUARD_H_
#define TRELLUNE_ENGINE_INSTALL_FOLDER_GUARD_H_

#include <string>
#include <vector>

#include "engine/file_removal.h"
#include "engine/util/path_text.h"  // IsSameOrInsideFolder
#include "engine/verified_folder.h"

class SettingsStore;

// The folders an install folder must never be. All are full paths; case and a
// trailing separator do not matter.
struct ProtectedFolders {
  // Refused together with everything inside it.
  std::wstring windows;
  // Folders whose direct subfolders are user profiles: each is refused, and so
  // is every folder directly in it.
  std::vector<std::wstring> profile_roots;
  // Refused themselves (what is inside them is fine): program files (both
  // views), program data, the user's profile, desktop, documents, application
  // data (local and roaming), start menu and program menu folders,
  // downloads, music, pictures, videos, the public folders, and the temporary
  // folders of the user and of the system.
  std::vector<std::wstring> exact;
};

enum class InstallFolderVerdict {
  kAccepted,
  kEmpty,
  kRelative,          // not a full drive or share path, or has "." / ".." parts
  kRoot,              // a drive root
  kWindowsFolder,     // the Windows folder or anything inside it
  kUserProfile,       // the users folder or a profile in it
  kProtected,         // one of ProtectedFolders::exact
  kDeviceOrShare,     // a device form ("\\.\", "\\?\GLOBALROOT", a volume
                      // name) or a share, an admin share included
  kThroughLink,       // the folder opened is not at the path given: a
                      // junction or symbolic link along the way or at its end
  kNotProductFolder,  // holds neither Pomerix.exe nor the running uninstaller
  kNotProgramFolder,  // not the folder the running uninstaller was started
                      // from (another volume or file number), or that
                      // folder cannot be opened and checked
  kMissing,           // does not exist: nothing to remove
  kUnreadable,        // exists but cannot be opened and checked
};

// Classifies |path|, a full and canonical folder path (a "\\?\" prefix is
// allowed), against |folders|. Pure text work: nothing on disk is examined.
InstallFolderVerdict ClassifyInstallFolder(const std::wstring& path,
                                           const ProtectedFolders& folders);

// The protected folders of this system and user, canonical.
ProtectedFolders LookUpProtectedFolders();

// The whole check of an install folder, on the object: the text of
// |install_folder| must classify as kAccepted; the folder is then opened and
// must pass OpenVerifiedFolder (no link along the way, no device or share);
// its final path must classify as kAccepted too; it must hold "Pomerix.exe"
// (a file, not a link) or the running executable directly; and it must be
// the very folder (same volume serial number and file number) that
// |program_folder|, the folder the running uninstaller was started from,
// names when it too is opened and passes OpenVerifiedFolder. A missing
// |install_folder| is kMissing only when |program_folder| cannot be opened
// either, else kNotProgramFolder. On kAccepted |folder| holds the open
// folder.
InstallFolderVerdict CheckInstallFolder(const std::wstring& install_folder,
                                        const std::wstring& program_folder,
                                        VerifiedFolder* folder);

// CheckInstallFolder with the running program's own folder: the folder of
// the running executable's file, where the installer puts Sweepora.exe and
// its companion Ambrisel.exe (which Sweepora.exe starts from its own folder).
InstallFolderVerdict CheckInstallFolder(const std::wstring& install_folder,
                                        VerifiedFolder* folder);

// True when the final path |path| lies inside a program files folder (either
// view), whose default security keeps standard users from changing what is
// in it: the only place where deletions are registered for the restart.
bool IsUnderProgramFiles(const std::wstring& path);

// The install-folder removal step: when CheckInstallFolder accepts
// |install_folder| (against |program_folder|), removes it by handle (restart
// registrations allowed only when it lies under a program files folder),
// recording in |outcome| what is left. Returns the verdict: kAccepted when
// the removal ran, kMissing when there was nothing to remove, any other value
// when nothing was touched.
InstallFolderVerdict RemoveInstallFolder(const std::wstring& install_folder,
                                         const std::wstring& program_folder,
                                         RemovalOutcome* outcome);
// The same against the running program's own folder (GetModuleFolder).
InstallFolderVerdict RemoveInstallFolder(const std::wstring& install_folder,
                                         RemovalOutcome* outcome);

// Removes the user-data folder "UserDataPath" of |settings| when its
// "DeleteUserDat" reads as a non-zero C integer. The folder passes the same
// checks as the install folder, except that it need not hold the product's
// programs, and its final path must lie inside |profile|, the profile folder
// the system records for the user running the uninstall (see
// TokenUserProfileFolder). What fails them, and whatever is in use, is left
// and recorded in |outcome| (never registered for the restart: the tree is
// the user's).
void RemoveUserData(const SettingsStore& settings, const std::wstring& profile,
                    RemovalOutcome* outcome);
// The same with the profile of the user running the uninstall.
void RemoveUserData(const SettingsStore& settings, RemovalOutcome* outcome);

// Why the guard refused, in words for the log. Never null.
const wchar_t* DescribeGuardVerdict(InstallFolderVerdict verdict);

#endif  // TRELLUNE_ENGINE_INSTALL_FOLDER_GUARD_H_
