#include "engine/file_handle.h"

#include <winternl.h>

#include <stddef.h>
#include <string.h>


namespace {

// Values of the native file interface that the headers of this toolchain do
// not all spell out.
const ULONG kFileOpen = 1;    // FILE_OPEN
const ULONG kFileCreate = 2;  // FILE_CREATE
const ULONG kDirectoryFile = 0x00000001;
const ULONG kNonDirectoryFile = 0x00000040;
const ULONG kSynchronousIo = 0x00000020;  // FILE_SYNCHRONOUS_IO_NONALERT
const ULONG kOpenForBackup = 0x00004000;  // FILE_OPEN_FOR_BACKUP_INTENT
const ULONG kOpenReparsePoint = 0x00200000;
const ULONG kCaseInsensitive = 0x00000040;  // OBJ_CASE_INSENSITIVE

// The native rename record: unlike FILE_RENAME_INFO of the Win32 interface,
// it is passed to the system as it is, so a name relative to RootDirectory
// is not turned into a path under the current folder first.
struct NativeRenameInformation {
  BOOLEAN replace_if_exists;
  HANDLE root_directory;
  ULONG file_name_length;
  WCHAR file_name[1];
};

const FILE_INFORMATION_CLASS kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
const FILE_INFORMATION_CLASS kFileAllInformation = static_cast<FILE_INFORMATION_CLASS>(18);
const NTSTATUS kStatusBufferOverflow = static_cast<NTSTATUS>(0x80000005);
const FILE_INFORMATION_CLASS kFileDispositionInformation = static_cast<FILE_INFORMATION_CLASS>(13);
const OBJECT_INFORMATION_CLASS kObjectNameInformation = static_cast<OBJECT_INFORMATION_CLASS>(1);

// The native "all information" record, as far as it is read here: basic,
// standard and internal information, then the name.
struct NativeAllInformation {
  LARGE_INTEGER creation_time;
  LARGE_INTEGER last_access_time;
  LARGE_INTEGER last_write_time;
  LARGE_INTEGER change_time;
  ULONG file_attributes;
  LARGE_INTEGER allocation_size;
  LARGE_INTEGER end_of_file;
  ULONG number_of_links;
  BOOLEAN delete_pending;
  BOOLEAN directory;
  LARGE_INTEGER index_number;
  ULONG ea_size;
  ACCESS_MASK access_flags;
  LARGE_INTEGER current_byte_offset;
  ULONG mode;
  ULONG alignment_requirement;
  ULONG file_name_length;
  WCHAR file_name[1];
};
static_assert(offsetof(NativeAllInformation, number_of_links) == 56, "standard information");
static_assert(offsetof(NativeAllInformation, index_number) == 64, "internal information");
static_assert(offsetof(NativeAllInformation, file_name_length) == 96, "name information");

// Folders are held without delete sharing: while the walk holds a folder,
// nobody can move it away and put something else under its name.
const DWORD kFolderShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
const DWORD kFileShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileHandle OpenNative(HANDLE folder, const std::wstring& name, ACCESS_MASK access, ULONG share,
                      ULONG disposition, ULONG options, LONG* status) {
  // A name longer than a native string can hold is refused, never cut.
  if (name.empty() || name.size() * sizeof(wchar_t) > 0xFFFF) {
    if (status)
      *status = static_cast<LONG>(0xC0000033);  // STATUS_OBJECT_NAME_INVALID
    return FileHandle();
  }
  UNICODE_STRING native_name;
  native_name.Buffer = const_cast<PWSTR>(name.c_str());
  native_name.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  native_name.MaximumLength = native_name.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &native_name, kCaseInsensitive, folder, nullptr);
  IO_STATUS_BLOCK io = {};
  HANDLE handle = nullptr;
  NTSTATUS result = ::NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr,
                                   FILE_ATTRIBUTE_NORMAL, share, disposition,
                                   options | kSynchronousIo | kOpenReparsePoint, nullptr, 0);
  if (status)
    *status = result;
  if (result != 0)
    return FileHandle();
  return FileHandle(handle);
}

}  // namespace

FileHandle OpenFolderPath(const std::wstring& path, bool for_removal) {
  DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_TRAVERSE | SYNCHRONIZE;
  if (for_removal)
    access |= DELETE | FILE_WRITE_ATTRIBUTES;
  HANDLE handle = ::CreateFileW(ToWin32LongPath(path).c_str(), access, kFolderShare, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  return FileHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

FileHandle OpenInFolder(HANDLE folder, const std::wstring& name, EntryKind kind, LONG* status) {
  switch (kind) {
    case EntryKind::kFolder:
      return OpenNative(folder, name,
                        FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                            FILE_WRITE_ATTRIBUTES | DELETE,
                        kFolderShare, kFileOpen, kDirectoryFile | kOpenForBackup, status);
    case EntryKind::kFolderToList:
      return OpenNative(folder, name, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                        kFolderShare, kFileOpen, kDirectoryFile | kOpenForBackup, status);
    case EntryKind::kFile:
      // Nothing more than a deletion or a rename needs: under Wine the right
      // to write attributes opens the Unix file for writing, a few per cent
      // of a whole deletion, paid for every file.
      return OpenNative(folder, name, FILE_READ_ATTRIBUTES | DELETE, kFileShare, kFileOpen,
                        kNonDirectoryFile, status);
    case EntryKind::kFileToChange:
      return OpenNative(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | DELETE,
                        kFileShare, kFileOpen, kNonDirectoryFile, status);
    case EntryKind::kLink:
      return OpenNative(folder, name, FILE_READ_ATTRIBUTES | DELETE, kFileShare, kFileOpen,
                        kOpenForBackup, status);
    case EntryKind::kAny:
      break;
  }
  return OpenNative(folder, name, FILE_READ_ATTRIBUTES, kFileShare, kFileOpen, kOpenForBackup,
                    status);
}

FileHandle OpenForAppendInFolder(HANDLE folder, const std::wstring& name, bool create_new,
                                 LONG* status) {
  return OpenNative(folder, name, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, create_new ? kFileCreate : kFileOpen,
                    kNonDirectoryFile, status);
}

FileHandle OpenForOverwriteInFolder(HANDLE folder, const std::wstring& name, bool create_new,
                                    LONG* status) {
  return OpenNative(folder, name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                    create_new ? kFileCreate : kFileOpen, kNonDirectoryFile, status);
}

bool TruncateByHandle(HANDLE handle) {
  LARGE_INTEGER start = {};
  return ::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle);
}

bool CreateFolderInFolder(HANDLE folder, const std::wstring& name) {
  LONG status = 0;
  return OpenNative(folder, name, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    kFileCreate, kDirectoryFile, &status)
      .is_valid();
}

bool QueryIdentity(HANDLE handle, FileIdentity* identity) {
  // Room for a path of a few hundred characters; a longer one asks again.
  std::vector<unsigned char> buffer(sizeof(NativeAllInformation) + 1024 * sizeof(wchar_t));
  for (int attempt = 0; attempt < 2; ++attempt) {
    IO_STATUS_BLOCK io = {};
    NTSTATUS status = ::NtQueryInformationFile(handle, &io, buffer.data(),
                                               static_cast<ULONG>(buffer.size()),
                                               kFileAllInformation);
    const auto* info = reinterpret_cast<const NativeAllInformation*>(buffer.data());
    if (status == kStatusBufferOverflow && attempt == 0) {
      buffer.resize(sizeof(NativeAllInformation) + info->file_name_length + 64 * 1024);
      continue;
    }
    if (status != 0)
      return false;
    identity->attributes = info->file_attributes;
    identity->link_count = info->number_of_links;
    identity->file_id = static_cast<ULONGLONG>(info->index_number.QuadPart);
    return true;
  }
  return false;
}

namespace {

// Asks for the object name of |handle| into |local| (or |large| when that is
// too small); null on failure.
const UNICODE_STRING* QueryObjectName(HANDLE handle, unsigned char (&local)[2048],
                                      std::vector<ULONGLONG>* large) {
  void* buffer = local;
  ULONG size = sizeof(local);
  for (int attempt = 0; attempt < 2; ++attempt) {
    ULONG needed = 0;
    NTSTATUS status = ::NtQueryObject(handle, kObjectNameInformation, buffer, size, &needed);
    if (status == 0)
      return static_cast<const UNICODE_STRING*>(buffer);
    if (needed <= size)
      break;
    large->resize(needed / sizeof(ULONGLONG) + 1);
    buffer = large->data();
    size = static_cast<ULONG>(large->size() * sizeof(ULONGLONG));
  }
  return nullptr;
}

bool EqualIgnoringCase(const wchar_t* a, size_t a_length, const wchar_t* b, size_t b_length) {
  return a_length == b_length &&
         ::CompareStringOrdinal(a, static_cast<int>(a_length), b, static_cast<int>(b_length),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace

std::wstring ObjectNameOf(HANDLE handle) {
  // An object name record: a counted string whose text follows it.
  alignas(8) unsigned char local[2048];
  std::vector<ULONGLONG> large;
  const UNICODE_STRING* name = QueryObjectName(handle, local, &large);
  return name ? std::wstring(name->Buffer, name->Length / sizeof(wchar_t)) : std::wstring();
}

namespace {

bool IsTextNameInFolder(const wchar_t* text, size_t length, const std::wstring& folder_name,
                        const std::wstring& name) {
  if (folder_name.empty())
    return false;
  const size_t folder_length = folder_name.back() == L'\\' ? folder_name.size() - 1
                                                              : folder_name.size();
  return length == folder_length + 1 + name.size() && text[folder_length] == L'\\' &&
         EqualIgnoringCase(text, folder_length, folder_name.data(), folder_length) &&
         EqualIgnoringCase(text + folder_length + 1, name.size(), name.data(), name.size());
}

}  // namespace

bool ObjectNameIs(HANDLE handle, const std::wstring& folder_name, const std::wstring& name) {
  // Asked once for every entry of a tree: no allocation for the usual size.
  alignas(8) unsigned char local[2048];
  std::vector<ULONGLONG> large;
  const UNICODE_STRING* object_name = QueryObjectName(handle, local, &large);
  return object_name && IsTextNameInFolder(object_name->Buffer,
                                           object_name->Length / sizeof(wchar_t), folder_name,
                                           name);
}

bool IsNameInFolder(const std::wstring& object_name, const std::wstring& folder_name,
                    const std::wstring& name) {
  return IsTextNameInFolder(object_name.data(), object_name.size(), folder_name, name);
}

std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD length = ::GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0)
      return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return WithoutLongPathPrefix(path);
    }
    path.resize(length + 1);  // Too small: |length| is the size needed.
  }
  return std::wstring();
}

bool ListFolder(HANDLE folder, std::vector<ListedEntry>* entries) {
  // Large enough for a few hundred entries per call; the records are 8-byte
  // aligned, as the allocation is.
  std::vector<ULONGLONG> buffer(64 * 1024 / sizeof(ULONGLONG));
  const DWORD buffer_size = static_cast<DWORD>(buffer.size() * sizeof(ULONGLONG));
  FILE_INFO_BY_HANDLE_CLASS info_class = FileIdBothDirectoryRestartInfo;
  for (;;) {
    if (!::GetFileInformationByHandleEx(folder, info_class, buffer.data(), buffer_size))
      return ::GetLastError() == ERROR_NO_MORE_FILES;
    info_class = FileIdBothDirectoryInfo;
    const unsigned char* record = reinterpret_cast<const unsigned char*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(record);
      size_t name_length = entry->FileNameLength / sizeof(wchar_t);
      const wchar_t* name = entry->FileName;
      bool dot = name[0] == L'.' && (name_length == 1 || (name_length == 2 && name[1] == L'.'));
      if (!dot && name_length > 0) {
        ListedEntry listed;
        listed.name.assign(name, name_length);
        listed.attributes = entry->FileAttributes;
        listed.file_id = static_cast<ULONGLONG>(entry->FileId.QuadPart);
        entries->push_back(std::move(listed));
      }
      if (entry->NextEntryOffset == 0)
        break;
      record += entry->NextEntryOffset;
    }
  }
}

bool DeleteByHandle(HANDLE handle, LONG* status) {
  // The native call: the Win32 one adds nothing but a conversion of the
  // status, and this runs once for every entry of the tree.
  BOOLEAN delete_file = TRUE;
  IO_STATUS_BLOCK io = {};
  NTSTATUS result = ::NtSetInformationFile(handle, &io, &delete_file, sizeof(delete_file),
                                           kFileDispositionInformation);
  if (status)
    *status = result;
  return result == 0;
}

bool ClearReadOnlyByHandle(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic = {};
  // Zero times leave the times as they are.
  basic.FileAttributes = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (basic.FileAttributes == 0)
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic)) != FALSE;
}

bool RenameInFolder(HANDLE handle, HANDLE folder, const std::wstring& new_name) {
  size_t name_bytes = new_name.size() * sizeof(wchar_t);
  std::vector<unsigned char> record(sizeof(NativeRenameInformation) + name_bytes);
  auto* rename = reinterpret_cast<NativeRenameInformation*>(record.data());
  rename->replace_if_exists = FALSE;
  rename->root_directory = folder;
  rename->file_name_length = static_cast<ULONG>(name_bytes);
  memcpy(rename->file_name, new_name.data(), name_bytes);
  IO_STATUS_BLOCK io = {};
  return ::NtSetInformationFile(handle, &io, rename, static_cast<ULONG>(record.size()),
                                kFileRenameInformation) == 0;
}
