// Files and folders reached through open handles rather than through path
// text. The uninstaller runs elevated over trees that a standard user can
// change while it works; a path is looked up anew by every call and can lead
// somewhere else between a check and the act, while a handle stays on the
// object that was checked. These are the few operations the removal needs:
// opening an entry relative to its folder's handle without following a link
// (where the system allows), listing a folder, asking what an object is, and
// deleting or renaming it through its handle.
#ifndef TRELLUNE_ENGINE_FILE_HANDLE_H_
#define TRELLUNE_ENGINE_FILE_HANDLE_H_

#include <windows.h>

#include <string>
#include <vector>

#include "engine/util/path_text.h"
#include "engine/util/scoped_win.h"

// Owns one handle of a file or folder; closes it when it goes. Move-only.
using FileHandle = ScopedHandle;

// What an open object is, as the system tells it from the handle: its
// attributes, its number of names and its file number (which no name can
// fake).
struct FileIdentity {
  DWORD attributes = 0;
  DWORD link_count = 0;
  ULONGLONG file_id = 0;
};

// One entry of a folder listing (without "." and "..").
struct ListedEntry {
  std::wstring name;
  DWORD attributes = 0;
  ULONGLONG file_id = 0;
};

// How an entry is opened relative to its folder.
enum class EntryKind {
  kFolder,  // to be listed and deleted: list, read and write attributes, delete
  kFolderToList,  // to be listed only (held by another process): list, read
  kFile,    // to be deleted or renamed: read attributes, delete
  kFileToChange,  // kFile, and its attributes written (read-only cleared)
  kLink,    // a link of either kind, to be deleted: read attributes, delete
  kAny,     // only to be asked what it is: read attributes
};

// Opens the folder |path| (any length; a "\\?\" form is made when needed) for
// listing, with delete access when |for_removal|, without following a link at
// the end of the path where the system allows it. Other programs may read and
// write inside it but may not rename or delete it while the handle is open.
// Invalid on failure (GetLastError tells why).
FileHandle OpenFolderPath(const std::wstring& path, bool for_removal);

// Opens |name| (one path component) inside the folder |folder| by handle, never
// through the folder's path, with FILE_OPEN_REPARSE_POINT so that a link is
// opened itself on Windows. |status| receives the system's NTSTATUS (0 on
// success). Files are opened sharing everything, so that a program that has
// one open does not stop the check.
FileHandle OpenInFolder(HANDLE folder, const std::wstring& name, EntryKind kind, LONG* status);

// Opens the file |name| in |folder| for appending: an existing one, or with
// |create_new| a new one, which fails when any entry of that name exists (a
// dangling link included), so nothing is ever created through a link.
FileHandle OpenForAppendInFolder(HANDLE folder, const std::wstring& name, bool create_new,
                                 LONG* status);

// Opens the file |name| in |folder| for overwriting (reading and writing,
// shared for reading only, so that nobody else writes, renames or deletes it
// while the handle is open): an existing one, left as it is (nothing is
// emptied at the open, so that the caller checks what it opened before it
// truncates with TruncateByHandle), or with |create_new| a new one, which
// fails when any entry of that name exists (a dangling link included).
FileHandle OpenForOverwriteInFolder(HANDLE folder, const std::wstring& name, bool create_new,
                                    LONG* status);

// Empties the file opened for writing at |handle| and puts its file pointer
// at the start. False on failure (the file may then be unchanged).
bool TruncateByHandle(HANDLE handle);

// Creates the new folder |name| in |folder|; fails when any entry of that
// name exists, a link included.
bool CreateFolderInFolder(HANDLE folder, const std::wstring& name);

// Fills |identity| for the open object in one question to the system (the
// volume's own serial number is not asked: under Wine that alone costs more
// than the rest of a deletion); false when the system cannot say.
bool QueryIdentity(HANDLE handle, FileIdentity* identity);

// The system's own name of the open object ("\Device\HarddiskVolume3\x" on
// Windows, "\??\C:\x" under Wine), with links on the way resolved where the
// system follows them; empty on failure. The cheapest way to ask where an
// open object really is: names of objects opened relative to one folder
// compare with that folder's name and their own.
std::wstring ObjectNameOf(HANDLE handle);

// True when ObjectNameOf(|handle|) is |folder_name| "\" |name| (compared
// without regard to case), asked without allocating for the usual lengths.
bool ObjectNameIs(HANDLE handle, const std::wstring& folder_name, const std::wstring& name);

// The comparison of ObjectNameIs for a name already asked: true when
// |object_name| is |folder_name| "\" |name|, without regard to case. Pure.
bool IsNameInFolder(const std::wstring& object_name, const std::wstring& folder_name,
                    const std::wstring& name);

// The normalised full path of the open object as the system resolves it
// (links followed), without the "\\?\" prefix ("\\?\UNC\" becomes "\\");
// empty on failure.
std::wstring FinalPathOf(HANDLE handle);

// Reads the whole listing of the open folder |folder| into |entries| ("." and
// ".." left out). False when the folder cannot be listed.
bool ListFolder(HANDLE folder, std::vector<ListedEntry>* entries);

// Marks the open object for deletion when the last handle closes. A folder
// must be empty (some systems check that only at the close). |status|
// receives the NTSTATUS.
bool DeleteByHandle(HANDLE handle, LONG* status);

// Clears the read-only attribute of the open object through its handle.
bool ClearReadOnlyByHandle(HANDLE handle, DWORD attributes);

// Renames the open object to |new_name| inside |folder| (both by handle); an
// existing entry of that name is never replaced.
bool RenameInFolder(HANDLE handle, HANDLE folder, const std::wstring& new_name);

#endif  // TRELLUNE_ENGINE_FILE_HANDLE_H_
