#include "engine/verified_folder.h"

#include "engine/util/path_text.h"

namespace {

// Runs a Win32 call of the "size in, length out" kind with a buffer that
// grows until the answer fits; empty when the call fails.
template <typename Call>
std::wstring GrowingCall(Call call) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD length = call(&buffer[0], static_cast<DWORD>(buffer.size()));
    if (length == 0)
      return std::wstring();
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length + 1);
  }
  return std::wstring();
}

}  // namespace

std::wstring FullLongPath(const std::wstring& path) {
  if (path.empty())
    return std::wstring();
  const std::wstring input = ToWin32LongPath(path);
  std::wstring full = GrowingCall([&input](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(input.c_str(), size, buffer, nullptr);
  });
  if (full.empty())
    return std::wstring();
  // Short (8.3) names are spelled out; the final path always has the long ones.
  std::wstring long_form = GrowingCall([&full](wchar_t* buffer, DWORD size) {
    return ::GetLongPathNameW(ToWin32LongPath(full).c_str(), buffer, size);
  });
  if (!long_form.empty())
    full.swap(long_form);
  full = WithoutLongPathPrefix(full);
  TrimTrailingSeparators(&full);
  return full;
}

FolderCheck OpenVerifiedFolder(const std::wstring& path, bool for_removal,
                               VerifiedFolder* folder) {
  if (!IsLocalDrivePath(path))
    return FolderCheck::kNotLocalPath;
  const std::wstring expected = FullLongPath(path);
  if (!IsLocalDrivePath(expected))
    return FolderCheck::kNotLocalPath;
  FileHandle handle = OpenFolderPath(expected, for_removal);
  // A folder that is some process's current folder cannot be deleted now
  // (that process holds it without delete sharing), but what is inside can:
  // it is opened without the right to delete it, and its own removal then
  // waits for the restart or is recorded as left.
  if (!handle.is_valid() && for_removal && ::GetLastError() == ERROR_SHARING_VIOLATION)
    handle = OpenFolderPath(expected, false);
  if (!handle.is_valid()) {
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return FolderCheck::kMissing;
    return error == ERROR_DIRECTORY ? FolderCheck::kNotAFolder : FolderCheck::kUnreadable;
  }
  FileIdentity identity;
  if (!QueryIdentity(handle.get(), &identity))
    return FolderCheck::kUnreadable;
  // On Windows the handle of a link is the link itself (it was opened
  // without following it); under Wine the open follows a Unix link, and the
  // final path below is what tells.
  if (identity.attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    return FolderCheck::kThroughLink;
  if (!(identity.attributes & FILE_ATTRIBUTE_DIRECTORY))
    return FolderCheck::kNotAFolder;
  std::wstring final_path = FinalPathOf(handle.get());
  TrimTrailingSeparators(&final_path);
  if (final_path.empty())
    return FolderCheck::kUnreadable;
  if (!SameFinalPath(final_path, expected))
    return FolderCheck::kThroughLink;
  std::wstring object_name = ObjectNameOf(handle.get());
  if (object_name.empty())
    return FolderCheck::kUnreadable;
  folder->handle = std::move(handle);
  folder->path = final_path;
  folder->object_name = object_name;
  folder->identity = identity;
  return FolderCheck::kVerified;
}

PlainFileCheck OpenPlainFileInFolder(const VerifiedFolder& folder, const std::wstring& name,
                                     FileWriting mode, FileHandle* file) {
  auto open = mode == FileWriting::kAppend ? OpenForAppendInFolder : OpenForOverwriteInFolder;
  LONG status = 0;
  FileHandle opened = open(folder.handle.get(), name, false, &status);
  if (!opened.is_valid())
    opened = open(folder.handle.get(), name, true, &status);
  FileIdentity identity;
  if (!opened.is_valid() || !QueryIdentity(opened.get(), &identity))
    return PlainFileCheck::kUnopenable;
  // On Windows a link is opened itself and shows its reparse point; under
  // Wine the open goes through a Unix link to its target, and only the final
  // path tells. A second name may lead to any file of the volume.
  std::wstring expected = folder.path;
  if (!expected.empty() && !IsPathSeparator(expected.back()))
    expected += L'\\';
  if ((identity.attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      identity.link_count != 1 || !SameFinalPath(FinalPathOf(opened.get()), expected + name))
    return PlainFileCheck::kNotPlain;
  if (mode == FileWriting::kOverwrite && !TruncateByHandle(opened.get()))
    return PlainFileCheck::kUnopenable;
  *file = std::move(opened);
  return PlainFileCheck::kOpened;
}

const wchar_t* DescribeFolderCheck(FolderCheck check) {
  switch (check) {
    case FolderCheck::kVerified:
      return L"verified";
    case FolderCheck::kMissing:
      return L"it does not exist";
    case FolderCheck::kNotLocalPath:
      return L"not a full path on a local drive (a device, a share or a relative path)";
    case FolderCheck::kThroughLink:
      return L"it is reached through a junction or symbolic link, or is one";
    case FolderCheck::kNotAFolder:
      return L"not a folder";
    case FolderCheck::kUnreadable:
      return L"it cannot be opened and checked";
  }
  return L"refused";
}
