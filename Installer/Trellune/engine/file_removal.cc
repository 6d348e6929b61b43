#include "engine/file_removal.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "engine/file_handle.h"
#include "engine/util/decimal_text.h"
#include "engine/util/path_text.h"
#include "engine/verified_folder.h"

namespace {

// Deletions registered with the system run at the next restart, in the order
// of registration; that order is what lets a folder go after its files.
const DWORD kScheduleFolder = MOVEFILE_DELAY_UNTIL_REBOOT;
const DWORD kScheduleFile = MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT;

const wchar_t kRemoveSuffix[] = L".remove";

// NTSTATUS values the walk tells apart.
const LONG kStatusObjectNameNotFound = static_cast<LONG>(0xC0000034);
const LONG kStatusObjectPathNotFound = static_cast<LONG>(0xC000003A);
const LONG kStatusSharingViolation = static_cast<LONG>(0xC0000043);

// Reasons recorded for what is left.
const wchar_t kReasonChanged[] = L"it changed while the uninstall ran (not the entry listed)";
const wchar_t kReasonElsewhere[] =
    L"it leads outside the folder being removed (a link, or replaced by one)";
const wchar_t kReasonLink[] =
    L"a link that cannot be removed here without following it; left in place";
const wchar_t kReasonUnopened[] = L"it cannot be opened to be checked";
const wchar_t kReasonInUse[] =
    L"in use; not registered for deletion at restart outside the protected install folder";
const wchar_t kReasonAllTaken[] = L"in use, and every \".remove\" name beside it is taken";
const wchar_t kReasonUnregistered[] = L"in use, and the deletion at restart could not be registered";
const wchar_t kReasonReadOnlyLinked[] =
    L"read-only and with other names, whose attribute would change too";
const wchar_t kReasonNotEmpty[] = L"the folder still holds what was left";
const wchar_t kReasonUnlisted[] = L"the folder cannot be listed";

bool IsMissing(LONG status) {
  return status == kStatusObjectNameNotFound || status == kStatusObjectPathNotFound;
}

std::wstring ChildPath(const std::wstring& folder, const std::wstring& name) {
  std::wstring path = folder;
  if (path.empty() || path.back() != L'\\')
    path.push_back(L'\\');
  return path + name;
}

// True when |handle|, opened in |folder| under |name|, is where the walk
// expects it: the system's name of the open object is the folder's name and
// |name|. Windows opens a link itself (FILE_OPEN_REPARSE_POINT) and names it
// so; Wine follows a Unix link when it opens one and then names the target,
// which this catches, before anything is deleted through the handle.
bool IsWhereExpected(HANDLE handle, const VerifiedFolder& folder, const std::wstring& name) {
  return ObjectNameIs(handle, folder.object_name, name);
}

class TreeWalker {
 public:
  TreeWalker(const RemovalOptions& options, RemovalOutcome* outcome)
      : options_(options), outcome_(outcome) {}

  // Removes what |folder| holds, then |folder| itself (consumed). The walk
  // keeps its own stack of open folders, one per level it is in, instead of
  // recursing: a tree of any depth is walked in the same small amount of the
  // thread's stack, and a level that cannot be opened is left with a reason.
  void RemoveTree(VerifiedFolder* folder);

  // Removes the file |name| of |folder|; |listed_id| is its number in the
  // listing (0: unknown). True when it is gone now.
  bool RemoveFile(const VerifiedFolder& folder, const std::wstring& name, ULONGLONG listed_id);

  // Removes |handle|, a link opened itself, or records it.
  void RemoveLink(HANDLE handle, const FileIdentity& identity, const std::wstring& path);

 private:
  // One folder the walk is in: open and checked, its listing, and the next
  // entry of the listing to handle.
  struct OpenLevel {
    VerifiedFolder folder;
    std::vector<ListedEntry> entries;
    size_t next = 0;
  };

  // Lists |folder| and puts it on |levels|; a folder that cannot be listed
  // is recorded as left (and closed).
  void Enter(VerifiedFolder* folder, std::vector<OpenLevel>* levels);
  // Removes |entry| of |folder| unless it is a subfolder to walk into; that
  // one is opened and checked into |subfolder|, and true is returned.
  bool RemoveEntry(const VerifiedFolder& folder, const ListedEntry& entry,
                   VerifiedFolder* subfolder);
  // Opens and checks the subfolder |entry| of |parent|; true when the walk
  // may go into it (then |child| holds it), false when it was removed as a
  // link, recorded as left, or is gone.
  bool OpenSubfolder(const VerifiedFolder& parent, const ListedEntry& entry,
                     VerifiedFolder* child);
  void RemoveEmptiedFolder(VerifiedFolder* folder);
  // The file open as |handle| could not be deleted: move it aside and
  // register it, or record it.
  bool ScheduleHeldFile(const VerifiedFolder& folder, HANDLE handle, const std::wstring& name);
  // Clears the read-only attribute of the file |name|, found to be |checked|,
  // and deletes it; false when it is not the same file any more or does not go.
  bool ClearReadOnlyAndDelete(const VerifiedFolder& folder, const std::wstring& name,
                              const FileIdentity& checked);
  // The first ".remove" name in |folder| that is free now; empty when none.
  std::wstring FreeCandidate(const VerifiedFolder& folder, const std::wstring& name);
  bool Register(const std::wstring& path, DWORD flags);
  void Left(const std::wstring& path, const wchar_t* reason) { outcome_->AddLeft(path, reason); }

  const RemovalOptions& options_;
  RemovalOutcome* outcome_;
  // Files this walk moved aside to a ".remove" name: the folder's listing,
  // read before, may name them too (a stale leftover deleted to make room),
  // and they are already registered.
  std::vector<std::wstring> moved_aside_;
};

void TreeWalker::RemoveTree(VerifiedFolder* folder) {
  std::vector<OpenLevel> levels;
  Enter(folder, &levels);
  while (!levels.empty()) {
    OpenLevel& level = levels.back();
    if (level.next == level.entries.size()) {
      // Everything listed is handled: the folder goes (or waits) after its
      // content, as a recursive walk would have it.
      RemoveEmptiedFolder(&level.folder);
      levels.pop_back();
      continue;
    }
    const ListedEntry& entry = level.entries[level.next++];
    VerifiedFolder subfolder;
    // |level| and |entry| are not used after this: entering grows |levels|.
    if (RemoveEntry(level.folder, entry, &subfolder))
      Enter(&subfolder, &levels);
  }
}

void TreeWalker::Enter(VerifiedFolder* folder, std::vector<OpenLevel>* levels) {
  OpenLevel level;
  if (!ListFolder(folder->handle.get(), &level.entries)) {
    Left(folder->path, kReasonUnlisted);
    return;
  }
  level.folder = std::move(*folder);
  levels->push_back(std::move(level));
}

bool TreeWalker::RemoveEntry(const VerifiedFolder& folder, const ListedEntry& entry,
                             VerifiedFolder* subfolder) {
  if (!moved_aside_.empty() &&
      std::find(moved_aside_.begin(), moved_aside_.end(), ChildPath(folder.path, entry.name)) !=
          moved_aside_.end())
    return false;
  if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) &&
      !(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return OpenSubfolder(folder, entry, subfolder);
  if (!(entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveFile(folder, entry.name, entry.file_id);
    return false;
  }
  // A link: opened itself where the system allows, then removed as a link.
  const std::wstring path = ChildPath(folder.path, entry.name);
  LONG status = 0;
  FileHandle link = OpenInFolder(folder.handle.get(), entry.name, EntryKind::kLink, &status);
  FileIdentity identity;
  if (!link.is_valid() || !QueryIdentity(link.get(), &identity)) {
    if (!IsMissing(status))
      Left(path, kReasonUnopened);
    return false;
  }
  RemoveLink(link.get(), identity, path);
  return false;
}

void TreeWalker::RemoveLink(HANDLE handle, const FileIdentity& identity,
                            const std::wstring& path) {
  // Without the reparse attribute the handle is what the link points at
  // (Wine opens through Unix links): deleting through it would delete that.
  if (!(identity.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    Left(path, kReasonLink);
    return;
  }
  LONG status = 0;
  if (!DeleteByHandle(handle, &status))
    Left(path, kReasonLink);
}

bool TreeWalker::OpenSubfolder(const VerifiedFolder& parent, const ListedEntry& entry,
                               VerifiedFolder* child) {
  const std::wstring path = ChildPath(parent.path, entry.name);
  if (options_.before_entering)
    options_.before_entering(path);
  LONG status = 0;
  child->handle = OpenInFolder(parent.handle.get(), entry.name, EntryKind::kFolder, &status);
  // Held without delete sharing (another process's current folder): its
  // content can still go, the folder itself then waits or is left.
  if (!child->handle.is_valid() && status == kStatusSharingViolation)
    child->handle = OpenInFolder(parent.handle.get(), entry.name, EntryKind::kFolderToList, &status);
  if (!child->handle.is_valid()) {
    if (!IsMissing(status))
      Left(path, kReasonUnopened);
    return false;
  }
  if (!QueryIdentity(child->handle.get(), &child->identity)) {
    Left(path, kReasonUnopened);
    return false;
  }
  if (child->identity.attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    RemoveLink(child->handle.get(), child->identity, path);
    return false;
  }
  // A folder is entered only when it is the very one listed (its file
  // number) and where the walk expects it (its name).
  if (entry.file_id != 0 && child->identity.file_id != entry.file_id) {
    Left(path, kReasonChanged);
    return false;
  }
  child->object_name = ObjectNameOf(child->handle.get());
  if (!IsNameInFolder(child->object_name, parent.object_name, entry.name)) {
    Left(path, kReasonElsewhere);
    return false;
  }
  child->path = path;
  return true;
}

void TreeWalker::RemoveEmptiedFolder(VerifiedFolder* folder) {
  LONG status = 0;
  bool marked = DeleteByHandle(folder->handle.get(), &status);
  if (!marked && (folder->identity.attributes & FILE_ATTRIBUTE_READONLY) &&
      ClearReadOnlyByHandle(folder->handle.get(), folder->identity.attributes))
    marked = DeleteByHandle(folder->handle.get(), &status);
  folder->handle.Reset();
  // A folder goes when its last handle closes, and only when empty (some
  // systems check that only then): whether it is gone is asked afterwards.
  if (marked && ::GetFileAttributesW(ToLiteralPath(folder->path).c_str()) ==
                    INVALID_FILE_ATTRIBUTES)
    return;
  // Registered after every locked file inside it, so at restart the folder's
  // turn comes when it is already empty.
  if (!options_.restart_allowed || !Register(folder->path + L"\\", kScheduleFolder))
    Left(folder->path, kReasonNotEmpty);
}

bool TreeWalker::RemoveFile(const VerifiedFolder& folder, const std::wstring& name,
                            ULONGLONG listed_id) {
  LONG status = 0;
  FileHandle file = OpenInFolder(folder.handle.get(), name, EntryKind::kFile, &status);
  if (!file.is_valid() && IsMissing(status))
    return true;
  // The one check a deletion needs: through a handle of the entry itself at
  // its expected place, deleting can only remove that entry (a link opened
  // itself is removed as a link). Open, name, disposition, close: four
  // requests where a plain DeleteFileW makes two, and none can go under Wine
  // 8 (measured there):
  // - the name, not the file number: Wine lists a Unix link to a file as a
  //   plain file with the target's number, so a listed link passes a number
  //   check, and so does a second name swapped for a link to the first after
  //   the listing. Asking the number also costs Wine as much as the name (it
  //   fetches the Unix file first).
  // - no delete-on-close open checked afterwards: Wine follows the link and
  //   cannot take a delete-on-close back (the extended disposition is not
  //   implemented, a plain "do not delete" is ignored), so closing that handle
  //   would delete the link's target.
  // On Windows the open never follows a link and any of these would do.
  const bool expected_place = file.is_valid() && IsWhereExpected(file.get(), folder, name);
  if (expected_place && DeleteByHandle(file.get(), &status))
    return true;
  // Not gone at once: the rest is the rare path, which names the file.
  const std::wstring path = ChildPath(folder.path, name);
  if (!file.is_valid()) {
    // Open elsewhere without delete sharing: no handle of ours can delete or
    // move it, only a registration under its own name.
    if (status == kStatusSharingViolation && options_.restart_allowed) {
      if (!Register(path, kScheduleFile))
        Left(path, kReasonUnregistered);
      return false;
    }
    Left(path, status == kStatusSharingViolation ? kReasonInUse : kReasonUnopened);
    return false;
  }
  if (!expected_place) {
    Left(path, kReasonElsewhere);
    return false;
  }
  // Why it could not go: asked only now, as most entries go at once.
  FileIdentity identity;
  if (!QueryIdentity(file.get(), &identity)) {
    Left(path, kReasonUnopened);
    return false;
  }
  if (listed_id != 0 && identity.file_id != listed_id) {
    Left(path, kReasonChanged);
    return false;
  }
  // A read-only attribute makes the deletion fail; it is cleared through the
  // handle, but never on a file with other names, which share it.
  if (identity.attributes & FILE_ATTRIBUTE_READONLY) {
    if (identity.link_count > 1) {
      Left(path, kReasonReadOnlyLinked);
      return false;
    }
    if (ClearReadOnlyAndDelete(folder, name, identity))
      return true;
  }
  return ScheduleHeldFile(folder, file.get(), name);
}

bool TreeWalker::ClearReadOnlyAndDelete(const VerifiedFolder& folder, const std::wstring& name,
                                        const FileIdentity& checked) {
  // The walk's first handle may only delete and rename (what nearly every
  // entry needs); the attribute is written through a second one, which must
  // be the checked file at its expected place, still with no other name.
  LONG status = 0;
  FileHandle writable = OpenInFolder(folder.handle.get(), name, EntryKind::kFileToChange, &status);
  FileIdentity identity;
  if (!writable.is_valid() || !IsWhereExpected(writable.get(), folder, name) ||
      !QueryIdentity(writable.get(), &identity) || identity.file_id != checked.file_id ||
      identity.link_count > 1)
    return false;
  return ClearReadOnlyByHandle(writable.get(), identity.attributes) &&
         DeleteByHandle(writable.get(), &status);
}

bool TreeWalker::ScheduleHeldFile(const VerifiedFolder& folder, HANDLE handle,
                                  const std::wstring& name) {
  const std::wstring path = ChildPath(folder.path, name);
  if (!options_.restart_allowed) {
    Left(path, kReasonInUse);
    return false;
  }
  // A leftover of an earlier uninstall is not moved once more.
  if (name.find(kRemoveSuffix) != std::wstring::npos) {
    if (!Register(path, kScheduleFile))
      Left(path, kReasonUnregistered);
    return false;
  }
  std::wstring target = FreeCandidate(folder, name);
  if (target.empty()) {
    Left(path, kReasonAllTaken);  // The file stays where it is.
    return false;
  }
  // The file could not be moved aside (it is open without delete sharing,
  // for one): registering the unused target would leave it behind for good,
  // so the file is registered under its own name instead.
  const bool moved = RenameInFolder(handle, folder.handle.get(), target);
  const std::wstring registered = moved ? ChildPath(folder.path, target) : path;
  if (moved)
    moved_aside_.push_back(registered);
  if (!Register(registered, kScheduleFile))
    Left(registered, kReasonUnregistered);
  return false;
}

std::wstring TreeWalker::FreeCandidate(const VerifiedFolder& folder, const std::wstring& name) {
  for (int index = 0; index < kRemovalCandidateCount; ++index) {
    std::wstring candidate = RemovalCandidate(name, index);
    LONG status = 0;
    FileHandle existing = OpenInFolder(folder.handle.get(), candidate, EntryKind::kAny, &status);
    if (!existing.is_valid() && IsMissing(status))
      return candidate;
    existing.Reset();
    // A stale leftover that can go now makes room; it passes the same checks
    // as any other file first.
    RemovalOutcome scratch;
    RemovalOptions no_restart = options_;
    no_restart.restart_allowed = false;
    TreeWalker strict(no_restart, &scratch);
    if (strict.RemoveFile(folder, candidate, 0)) {
      LONG after = 0;
      FileHandle again = OpenInFolder(folder.handle.get(), candidate, EntryKind::kAny, &after);
      if (!again.is_valid() && IsMissing(after))
        return candidate;
    }
  }
  return std::wstring();
}

bool TreeWalker::Register(const std::wstring& path, DWORD flags) {
  // The literal "\\?\" form at every length: the plain form would lose a
  // trailing "." or " " of the name and register another entry (or none).
  if (!::MoveFileExW(ToLiteralPath(path).c_str(), nullptr, flags))
    return false;
  outcome_->AddScheduled(path);
  return true;
}

}  // namespace

void RemovalOutcome::AddLeft(const std::wstring& path, const std::wstring& reason) {
  left_.push_back(LeftEntry{path, reason});
}

void RemovalOutcome::AddScheduled(const std::wstring& path) {
  scheduled_.push_back(path);
}

std::wstring RemovalCandidate(const std::wstring& path, int index) {
  std::wstring candidate = path + kRemoveSuffix;
  if (index > 0)
    candidate += DecimalText(index);
  return candidate;
}

void RemoveFolderTree(const std::wstring& folder, const RemovalOptions& options,
                      RemovalOutcome* outcome) {
  VerifiedFolder root;
  FolderCheck check = OpenVerifiedFolder(folder, true, &root);
  if (check == FolderCheck::kVerified) {
    RemoveVerifiedFolderTree(&root, options, outcome);
    return;
  }
  if (check == FolderCheck::kMissing)
    return;
  std::wstring path = FullLongPath(folder);
  if (path.empty())
    path = folder;
  // The folder given may be a link itself: then only the link goes, where
  // the system opens links themselves.
  if (check == FolderCheck::kThroughLink) {
    FileHandle link = OpenFolderPath(path, true);
    FileIdentity identity;
    if (link.is_valid() && QueryIdentity(link.get(), &identity) &&
        (identity.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      TreeWalker(options, outcome).RemoveLink(link.get(), identity, path);
      return;
    }
  }
  outcome->AddLeft(path, DescribeFolderCheck(check));
}

void RemoveVerifiedFolderTree(VerifiedFolder* folder, const RemovalOptions& options,
                              RemovalOutcome* outcome) {
  TreeWalker(options, outcome).RemoveTree(folder);
}

bool RemoveFileIn(const VerifiedFolder& folder, const std::wstring& name,
                  const RemovalOptions& options, RemovalOutcome* outcome) {
  return TreeWalker(options, outcome).RemoveFile(folder, name, 0);
}

bool DeleteFileOrSchedule(const std::wstring& path, const RemovalOptions& options,
                          RemovalOutcome* outcome) {
  size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos || separator + 1 >= path.size())
    return false;
  VerifiedFolder folder;
  FolderCheck check = OpenVerifiedFolder(path.substr(0, separator + 1), false, &folder);
  if (check == FolderCheck::kMissing)
    return false;
  if (check != FolderCheck::kVerified) {
    // Reported only when there is something there to leave.
    if (::GetFileAttributesW(ToWin32LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES)
      outcome->AddLeft(path, DescribeFolderCheck(check));
    return false;
  }
  const std::wstring name = path.substr(separator + 1);
  LONG status = 0;
  FileHandle probe = OpenInFolder(folder.handle.get(), name, EntryKind::kAny, &status);
  if (!probe.is_valid() && IsMissing(status))
    return false;  // Nothing there: nothing deleted, nothing left.
  probe.Reset();
  return RemoveFileIn(folder, name, options, outcome);
}
