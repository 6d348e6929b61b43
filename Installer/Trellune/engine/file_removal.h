// Removing files and folder trees of the product, including files that are
// still held open: those are moved aside to a ".remove" name and deleted by
// the system at the next restart, and so is every folder that is not empty
// when its turn comes. Used for the install folder, the user-data folder and
// the shortcuts.
#ifndef TRELLUNE_ENGINE_FILE_REMOVAL_H_
#define TRELLUNE_ENGINE_FILE_REMOVAL_H_

#include <string>

// Removes |folder| (a folder path ending in "\") and everything in it, in the
// order the folder search returns the entries: files through
// DeleteFileOrSchedule, subfolders through RemoveFolderTree, then the folder
// itself; a folder that cannot be removed is registered for deletion at
// restart, always after every file inside it that was registered. Read-only
// files and folders are removed too. A junction or symbolic link (an entry
// with the reparse-point attribute, or |folder| itself when it is one) is
// never walked into: the link itself is removed, or registered for restart
// when that fails, so nothing outside the tree is touched. Paths of any length
// are handled whole. Failures are silent; there is no result.
void RemoveFolderTree(const std::wstring& folder);

// Deletes the file |path| (clearing a read-only attribute when that is what
// stops it). Returns true when it is gone now; otherwise hands it to
// ScheduleRemoval and returns false (moved aside and registered for restart,
// or left in place when that is impossible).
bool DeleteFileOrSchedule(const std::wstring& path);

// Gets the file |path| out of the way for good: deletes it when it can;
// otherwise a path that already contains ".remove" is registered for deletion
// at restart under its own name, and any other file is renamed to the first
// free of "<path>.remove", "<path>.remove1" ... "<path>.remove11" (a candidate
// is free when it does not exist or can be deleted now) and registered under
// that name. When all twelve are taken the file stays and nothing is
// registered. When the rename fails the file is registered under its own
// name; a file that no longer exists is not registered.
void ScheduleRemoval(const std::wstring& path);

// Removes the user-data folder ("UserDataPath") with RemoveFolderTree when the
// setting "DeleteUserDat" reads as a non-zero C integer and the folder exists.
// Always returns true.
bool RemoveUserData();

// --- Pieces kept apart from Win32, for tests. -------------------------------

// The rename candidate number |index| (0 to 11) for |path|: "<path>.remove"
// for 0, "<path>.remove<index>" otherwise.
std::wstring RemovalCandidate(const std::wstring& path, int index);

// The number of rename candidates tried before giving up.
constexpr int kRemovalCandidateCount = 12;

// |path| in the form the file functions accept at any length: a full path of
// MAX_PATH - 12 characters or more ("C:\..." or "\\server\share\...") gets
// the "\\?\" ("\\?\UNC\") prefix, with "/" turned into "\" since the prefixed
// form is taken literally. Shorter paths, relative paths and paths already in
// a device form are returned unchanged.
std::wstring ToWin32LongPath(const std::wstring& path);

// True when the setting text |value| reads as a non-zero integer the way the C
// library reads one: leading blanks, an optional sign, digits; text without
// leading digits is 0.
bool IsSettingFlagSet(const std::wstring& value);

#endif  // TRELLUNE_ENGINE_FILE_REMOVAL_H_
