#include "engine/file_removal.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#include "engine/decimal_text.h"
#include "engine/settings_store.h"

namespace {

// Deletions registered with the system run at the next restart, in the order
// of registration; that order is what lets a folder go after its files.
const DWORD kScheduleFolder = MOVEFILE_DELAY_UNTIL_REBOOT;
const DWORD kScheduleFile = MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT;

const wchar_t kRemoveSuffix[] = L".remove";

// Paths from this length on no longer fit the plain Win32 file functions
// (folders are limited to MAX_PATH minus room for an 8.3 file name).
const size_t kLongPathThreshold = MAX_PATH - 12;

// Holds the text a file function is called with: |path| itself, or its
// "\\?\" form when it is too long for the plain form. Short paths, the usual
// case, are not copied.
class Win32Path {
 public:
  explicit Win32Path(const std::wstring& path) : path_(path) {
    if (path.size() >= kLongPathThreshold)
      long_form_ = ToWin32LongPath(path);
  }
  const wchar_t* get() const {
    return long_form_.empty() ? path_.c_str() : long_form_.c_str();
  }

 private:
  const std::wstring& path_;
  std::wstring long_form_;
};

bool IsDotOrDotDot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

void RegisterForRestart(const std::wstring& path, DWORD flags) {
  // Nothing is left to try when even the registration fails.
  ::MoveFileExW(Win32Path(path).get(), nullptr, flags);
}

// A read-only attribute makes DeleteFileW and RemoveDirectoryW refuse with
// "access denied"; the uninstall must not report success over such leftovers,
// so the attribute is cleared and the call made once more.
bool ClearReadOnly(const Win32Path& path) {
  DWORD attributes = ::GetFileAttributesW(path.get());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
    return false;
  // Attributes are never changed through a link: that would change its target.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return false;
  DWORD cleared = attributes & ~FILE_ATTRIBUTE_READONLY;
  return ::SetFileAttributesW(path.get(), cleared ? cleared : FILE_ATTRIBUTE_NORMAL) != FALSE;
}

bool DeleteOneFile(const std::wstring& path) {
  Win32Path win32_path(path);
  if (::DeleteFileW(win32_path.get()))
    return true;
  if (::GetLastError() != ERROR_ACCESS_DENIED || !ClearReadOnly(win32_path))
    return false;
  return ::DeleteFileW(win32_path.get()) != FALSE;
}

bool RemoveOneFolder(const std::wstring& folder) {
  Win32Path win32_folder(folder);
  if (::RemoveDirectoryW(win32_folder.get()))
    return true;
  if (::GetLastError() != ERROR_ACCESS_DENIED || !ClearReadOnly(win32_folder))
    return false;
  return ::RemoveDirectoryW(win32_folder.get()) != FALSE;
}

bool PathExists(const std::wstring& path) {
  return ::GetFileAttributesW(Win32Path(path).get()) != INVALID_FILE_ATTRIBUTES;
}

// Removes a junction or symbolic link found in the tree, never what it points
// at. A link to a folder is a folder entry to RemoveDirectoryW; some systems
// only let DeleteFileW unlink it, which never touches a folder's content.
void RemoveLink(const std::wstring& link, DWORD attributes) {
  Win32Path win32_link(link);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && ::RemoveDirectoryW(win32_link.get()))
    return;
  if (::DeleteFileW(win32_link.get()))
    return;
  RegisterForRestart(link, kScheduleFile);
}

// |folder| ends in "\" and is used as the scratch buffer of the whole walk:
// each entry's path is built on its end and cut back afterwards, so a deep
// tree costs no allocation per entry.
void RemoveTreeAt(std::wstring& folder) {
  const size_t folder_length = folder.size();
  folder.append(L"*.*");
  WIN32_FIND_DATAW entry;
  // The basic information level leaves out the 8.3 names nobody here reads.
  HANDLE search = ::FindFirstFileExW(Win32Path(folder).get(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  folder.resize(folder_length);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (IsDotOrDotDot(entry.cFileName))
        continue;
      folder.append(entry.cFileName);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        RemoveLink(folder, entry.dwFileAttributes);
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        folder.push_back(L'\\');
        RemoveTreeAt(folder);
      } else {
        DeleteFileOrSchedule(folder);
      }
      folder.resize(folder_length);
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  // Registered after every locked file inside it, so at restart the folder's
  // turn comes when it is already empty.
  if (!RemoveOneFolder(folder))
    RegisterForRestart(folder, kScheduleFolder);
}

}  // namespace

std::wstring RemovalCandidate(const std::wstring& path, int index) {
  std::wstring candidate = path + kRemoveSuffix;
  if (index > 0)
    candidate += DecimalText(index);
  return candidate;
}

std::wstring ToWin32LongPath(const std::wstring& path) {
  if (path.size() < kLongPathThreshold)
    return path;
  auto is_separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  std::wstring prefixed;
  if (path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && is_separator(path[2])) {
    prefixed = L"\\\\?\\" + path;
  } else if (path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) &&
             path[2] != L'?' && path[2] != L'.' && !is_separator(path[2])) {
    prefixed = L"\\\\?\\UNC\\" + path.substr(2);
  } else {
    // Relative and device paths cannot be prefixed; they go as they are.
    return path;
  }
  for (wchar_t& c : prefixed) {
    if (c == L'/')
      c = L'\\';
  }
  return prefixed;
}

bool IsSettingFlagSet(const std::wstring& value) {
  // wcstol reads exactly the C conversion; overflow still reads as non-zero.
  return wcstol(value.c_str(), nullptr, 10) != 0;
}

void RemoveFolderTree(const std::wstring& folder) {
  std::wstring walk = folder;
  if (walk.empty())
    return;
  if (walk.back() != L'\\' && walk.back() != L'/')
    walk.push_back(L'\\');

  // The folder itself may be a link; then only the link goes. The attribute
  // query is made without the trailing separator, which would follow it.
  std::wstring bare = walk;
  while (bare.size() > 1 && (bare.back() == L'\\' || bare.back() == L'/') &&
         bare[bare.size() - 2] != L':')
    bare.pop_back();
  DWORD attributes = ::GetFileAttributesW(Win32Path(bare).get());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveLink(bare, attributes);
    return;
  }
  RemoveTreeAt(walk);
}

bool DeleteFileOrSchedule(const std::wstring& path) {
  if (DeleteOneFile(path))
    return true;
  ScheduleRemoval(path);
  return false;
}

void ScheduleRemoval(const std::wstring& path) {
  if (DeleteOneFile(path))
    return;

  // A leftover of an earlier uninstall is not moved once more.
  if (path.find(kRemoveSuffix) != std::wstring::npos) {
    RegisterForRestart(path, kScheduleFile);
    return;
  }

  std::wstring target;
  for (int index = 0; index < kRemovalCandidateCount; ++index) {
    std::wstring candidate = RemovalCandidate(path, index);
    if (!PathExists(candidate) || DeleteOneFile(candidate)) {
      target.swap(candidate);
      break;
    }
  }
  if (target.empty())
    return;  // Every candidate is held: the file stays where it is.

  if (_wrename(Win32Path(path).get(), Win32Path(target).get()) == 0) {
    RegisterForRestart(target, kScheduleFile);
    return;
  }
  // The file could not be moved aside (it is open without delete sharing, for
  // one): registering the unused target would leave it behind for good, so
  // the file is registered under its own name instead.
  if (PathExists(path))
    RegisterForRestart(path, kScheduleFile);
}

bool RemoveUserData() {
  SettingsStore& settings = SettingsStore::Instance();
  std::wstring flag = settings.Get(kSettingDeleteUserDat);
  if (flag.empty() || !IsSettingFlagSet(flag))
    return true;
  std::wstring folder = settings.Get(kSettingUserDataPath);
  if (!folder.empty() && PathExists(folder))
    RemoveFolderTree(folder + L"\\");
  return true;
}
