// Removing files and folder trees of the product, including files that are
// still held open: those are moved aside to a ".remove" name and deleted by
// the system at the next restart, and so is every folder that is not empty
// when its turn comes. Used for the install folder, the user-data folder and
// the shortcuts.
//
// The uninstaller runs elevated over trees that a standard user can change
// while it works, so the walk goes by handle, never by path text: each folder
// is opened and checked, then read from its handle; each entry is opened
// relative to its folder's handle without following a link (where the system
// allows) and checked before anything is done through the handle (the
// system's own name of the open entry is its folder's and its own; a folder
// also has the file number the listing gave and is no link), and
// deleted or renamed through its handle. What fails a check is neither
// entered nor deleted; a link is removed as a link or left. Everything left
// is recorded with its reason.
#ifndef TRELLUNE_ENGINE_FILE_REMOVAL_H_
#define TRELLUNE_ENGINE_FILE_REMOVAL_H_

#include <functional>
#include <string>
#include <vector>

struct VerifiedFolder;

// One thing of the product that a removal left where it was, and why.
struct LeftEntry {
  std::wstring path;
  std::wstring reason;
};

// What the removal steps of one uninstall could not do: entries left in
// place, and paths registered for deletion at the next restart. Filled on
// the worker thread; read after the steps.
class RemovalOutcome {
 public:
  void AddLeft(const std::wstring& path, const std::wstring& reason);
  void AddScheduled(const std::wstring& path);

  const std::vector<LeftEntry>& left() const { return left_; }
  const std::vector<std::wstring>& scheduled() const { return scheduled_; }

 private:
  std::vector<LeftEntry> left_;
  std::vector<std::wstring> scheduled_;
};

// How one tree is removed.
struct RemovalOptions {
  // Whether what cannot be deleted now may be registered for deletion at the
  // next restart. Such a registration is carried out later by path, when
  // nothing checks it, so it is only allowed where a standard user cannot
  // change what the path reaches. Otherwise what is held is left and
  // recorded.
  bool restart_allowed = false;
  // For tests: called with the path of each subfolder that the walk has
  // listed, just before it opens it.
  std::function<void(const std::wstring& folder)> before_entering;
};

// Removes the folder |folder| (its path may end in "\") and everything in it,
// in the order of its listing: files, then subfolders depth first, then the
// folder itself. The folder must pass OpenVerifiedFolder; one that does not
// (it is reached through a link, for one) is recorded as left, and one that
// is itself a link is removed as a link where the system lets that be done
// without following it. A folder that cannot be removed is registered for
// deletion at restart after every file inside it (when |options| allow), or
// recorded as left. Paths of any length. Never fails loudly; see |outcome|.
void RemoveFolderTree(const std::wstring& folder, const RemovalOptions& options,
                      RemovalOutcome* outcome);

// The same for a folder already opened and checked (it is consumed: closed
// and deleted when empty).
void RemoveVerifiedFolderTree(VerifiedFolder* folder, const RemovalOptions& options,
                              RemovalOutcome* outcome);

// Deletes the file |name| (a single name) in the checked folder |folder|:
// through its handle, clearing a read-only attribute when that is what stops
// it (never on a file that has other names: the attribute is shared). A file
// in use is renamed to the first free of "<name>.remove", "<name>.remove1"
// ... "<name>.remove11" (free: absent, or deletable now) and registered for
// restart under that name; a name that already contains ".remove" is
// registered where it is; a file that cannot be renamed is registered under
// its own name; when all twelve are taken it stays. Registrations only when
// |options| allow them; otherwise the file in use is recorded as left.
// Returns true when the file is gone now (or was not there), false when it
// was left to the restart or left.
bool RemoveFileIn(const VerifiedFolder& folder, const std::wstring& name,
                  const RemovalOptions& options, RemovalOutcome* outcome);

// RemoveFileIn for the file |path|: its folder is opened and checked first
// (a folder that does not pass leaves the file, recorded). Returns true when
// the file is gone now, false otherwise, a missing file included.
bool DeleteFileOrSchedule(const std::wstring& path, const RemovalOptions& options,
                          RemovalOutcome* outcome);

// --- Pieces kept apart from Win32, for tests. -------------------------------

// The rename candidate number |index| (0 to 11) for |path|: "<path>.remove"
// for 0, "<path>.remove<index>" otherwise.
std::wstring RemovalCandidate(const std::wstring& path, int index);

// The number of rename candidates tried before giving up.
constexpr int kRemovalCandidateCount = 12;

#endif  // TRELLUNE_ENGINE_FILE_REMOVAL_H_
