// A folder opened and checked to be what its path text says: the check every
// place the elevated uninstall acts in passes first (the install folder, the
// user-data folder, the shortcut places, the log's folder). The text comes
// from places a standard user writes (the settings file, the per-user shell
// folders, the environment), so it may lead through a junction or symbolic
// link, name a device or a share, or be swapped while it is read. Once open,
// the handle is what counts: the system's final path of the open folder must
// be the full path that was asked for.
#ifndef TRELLUNE_ENGINE_VERIFIED_FOLDER_H_
#define TRELLUNE_ENGINE_VERIFIED_FOLDER_H_

#include <string>

#include "engine/file_handle.h"
#include "engine/util/path_text.h"

// Why a folder did not pass, or kVerified.
enum class FolderCheck {
  kVerified,
  kMissing,       // nothing of that name exists
  kNotLocalPath,  // not a full path on a local drive: relative, a device
                  // ("\\.\", "\\?\GLOBALROOT"), a share or an admin share
  kThroughLink,   // a junction or symbolic link along the path or at its end,
                  // or the open folder is not at the path asked for
  kNotAFolder,    // a file
  kUnreadable,    // it exists but cannot be opened or asked what it is
};

// An open, checked folder. |path| is its final path (full, long names, no
// "\\?\" and no trailing separator except on a drive root); |object_name| is
// the system's own name of it (see ObjectNameOf), which entries opened in it
// are compared with.
struct VerifiedFolder {
  FileHandle handle;
  std::wstring path;
  std::wstring object_name;
  FileIdentity identity;
};

// Opens |path| (for listing, and for deleting when |for_removal|) and checks
// it: a full path on a local drive ("C:\..." or "\\?\C:\..."); its full form
// with long names must equal the system's final path of the open folder apart
// from case, so that a link anywhere along the way or at the end is refused.
// With |for_removal|, a folder that another process holds without delete
// sharing (its current folder, for one) is still opened, without the right to
// delete it. On kVerified |folder| holds the open folder; otherwise it is left
// empty.
FolderCheck OpenVerifiedFolder(const std::wstring& path, bool for_removal, VerifiedFolder* folder);

// Words for the log. Never null.
const wchar_t* DescribeFolderCheck(FolderCheck check);

// How OpenPlainFileInFolder opens a file for writing.
enum class FileWriting {
  kAppend,     // written at its end only: what it holds is kept
  kOverwrite,  // emptied once checked, then written from the start
};

// Why OpenPlainFileInFolder gave no file, or kOpened.
enum class PlainFileCheck {
  kOpened,
  kUnopenable,  // neither opened nor created, or not emptied
  kNotPlain,    // a link, a folder, a file with other names, or a file the
                // open reached somewhere else
};

// Opens the file |name| (one path component) in the checked |folder| for
// writing as |mode| says: the existing entry, or else a new file, created
// only where no entry of that name exists, so that nothing is ever created
// through a link. What was opened is kept only when it is a plain file with
// exactly one name whose final path is |folder|.path "" |name|; with
// kOverwrite it is emptied only after that check, so a file behind a link or
// a second name is never touched. On kOpened |file| holds it; otherwise
// |file| is left as it was.
PlainFileCheck OpenPlainFileInFolder(const VerifiedFolder& folder, const std::wstring& name,
                                     FileWriting mode, FileHandle* file);

// |path| made full (GetFullPathNameW, any length) and with its short names
// spelled out where it exists, without a trailing separator except on a root;
// empty when it cannot be made full. No link is resolved.
std::wstring FullLongPath(const std::wstring& path);

#endif  // TRELLUNE_ENGINE_VERIFIED_FOLDER_H_
