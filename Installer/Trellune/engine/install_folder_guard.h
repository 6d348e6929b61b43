// The check made before the install folder is removed. The uninstaller runs
// elevated, and the folder it removes can come from a per-user settings file,
// so a recursive delete only ever starts at a folder that is plainly the
// product's own: never a root, the Windows folder, a well-known system or
// user folder, and only one that holds the product's launcher or the running
// uninstaller.
#ifndef TRELLUNE_ENGINE_INSTALL_FOLDER_GUARD_H_
#define TRELLUNE_ENGINE_INSTALL_FOLDER_GUARD_H_

#include <string>
#include <vector>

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
  // data (local and roaming), start menu and program menu folders.
  std::vector<std::wstring> exact;
};

enum class InstallFolderVerdict {
  kAccepted,
  kEmpty,
  kRelative,        // not a full drive or share path, or has "." / ".." parts
  kRoot,            // a drive root, or a share's root
  kWindowsFolder,   // the Windows folder or anything inside it
  kUserProfile,     // the users folder or a profile in it
  kProtected,       // one of ProtectedFolders::exact
};

// Classifies |path|, a full and canonical folder path (a "\\?\" prefix is
// allowed), against |folders|. Pure text work: nothing on disk is examined.
InstallFolderVerdict ClassifyInstallFolder(const std::wstring& path,
                                           const ProtectedFolders& folders);

// True when |path| is |folder| itself or lies anywhere inside it, comparing
// full paths without regard to case or a trailing separator.
bool IsSameOrInsideFolder(const std::wstring& path, const std::wstring& folder);

// |path| made full (GetFullPathNameW) and, when it exists, with its short
// names spelled out (GetLongPathNameW); no trailing separator except on a
// root. Empty when |path| is empty or cannot be made full.
std::wstring CanonicalizeFolderPath(const std::wstring& path);

// The protected folders of this system and user, canonical.
ProtectedFolders LookUpProtectedFolders();

// True when the canonical |folder| passes ClassifyInstallFolder and holds
// "Pomerix.exe" or the running executable.
bool IsRemovableInstallFolder(const std::wstring& folder);

// The install-folder removal step: canonicalizes |install_folder|, and when
// IsRemovableInstallFolder accepts it removes it with RemoveFolderTree;
// otherwise removes nothing. Returns true when the removal ran.
bool RemoveInstallFolder(const std::wstring& install_folder);

#endif  // TRELLUNE_ENGINE_INSTALL_FOLDER_GUARD_H_
