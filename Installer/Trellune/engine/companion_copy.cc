#include "engine/companion_copy.h"

#include <windows.h>

#include <string.h>

#include <vector>

#include "engine/process_launch.h"
#include "engine/verified_folder.h"

extern "C" LONG NTAPI NtAreMappedFilesTheSame(PVOID first_view, PVOID second_view);

namespace {

using ScopedView = ScopedWin<scoped_win_internal::NonNullTraits<void*, ::UnmapViewOfFile>>;

// Read access only; others may read, never write, rename or delete while the
// handle is open. Execute access lets the own file be mapped as an image. A
// folder or a link is opened itself, to be told apart from a file.
FileHandle OpenHeld(const std::wstring& path, DWORD extra_access) {
  return FileHandle(::CreateFileW(path.c_str(), GENERIC_READ | extra_access, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// True when |file| is the file the process's image was mapped from: its
// path may have been renamed away and another file put there since the
// process started. The system compares the two image mappings' files.
bool IsRunningImage(HANDLE file) {
  FileHandle section(::CreateFileMappingW(file, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr));
  if (!section.is_valid())
    return false;
  ScopedView view(::MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 0));
  return view.is_valid() && NtAreMappedFilesTheSame(::GetModuleHandleW(nullptr), view.get()) == 0;
}

// Reads |size| bytes at |offset| of |file| into |buffer|; false on a short
// read.
bool ReadAt(HANDLE file, ULONGLONG offset, char* buffer, DWORD size) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  return ::ReadFile(file, buffer, size, &read, &at) && read == size;
}

// Compares two open files byte for byte. kUnreadable when either cannot be
// read.
CompanionCheck CompareContents(HANDLE own, HANDLE companion) {
  LARGE_INTEGER own_size = {};
  LARGE_INTEGER companion_size = {};
  if (!::GetFileSizeEx(own, &own_size) || !::GetFileSizeEx(companion, &companion_size))
    return CompanionCheck::kUnreadable;
  if (own_size.QuadPart != companion_size.QuadPart)
    return CompanionCheck::kNotACopy;
  constexpr DWORD kChunk = 64 * 1024;
  std::vector<char> own_bytes(kChunk);
  std::vector<char> companion_bytes(kChunk);
  const ULONGLONG size = static_cast<ULONGLONG>(own_size.QuadPart);
  for (ULONGLONG offset = 0; offset < size; offset += kChunk) {
    const DWORD count = static_cast<DWORD>(size - offset < kChunk ? size - offset : kChunk);
    if (!ReadAt(own, offset, own_bytes.data(), count) ||
        !ReadAt(companion, offset, companion_bytes.data(), count))
      return CompanionCheck::kUnreadable;
    if (memcmp(own_bytes.data(), companion_bytes.data(), count) != 0)
      return CompanionCheck::kNotACopy;
  }
  return CompanionCheck::kCopy;
}

}  // namespace

CompanionCheck CompanionCopy::Open(const std::wstring& path) {
  own_.Reset();
  companion_.Reset();
  FileHandle companion = OpenHeld(path, 0);
  if (!companion.is_valid()) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
      return CompanionCheck::kMissing;
    return CompanionCheck::kUnreadable;
  }
  // The companion must be a plain file, reached by its path without a link
  // anywhere along it: a link could be pointed elsewhere before the start.
  FileIdentity identity;
  if (!QueryIdentity(companion.get(), &identity))
    return CompanionCheck::kUnreadable;
  if ((identity.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
      !SameFinalPath(FinalPathOf(companion.get()), FullLongPath(path)))
    return CompanionCheck::kNotAPlainFile;

  FileHandle own = OpenHeld(GetModulePath(), GENERIC_EXECUTE);
  if (!own.is_valid() || !IsRunningImage(own.get()))
    return CompanionCheck::kUnreadable;
  const CompanionCheck contents = CompareContents(own.get(), companion.get());
  if (contents == CompanionCheck::kCopy) {
    own_ = std::move(own);
    companion_ = std::move(companion);
  }
  return contents;
}

const wchar_t* DescribeCompanionCheck(CompanionCheck check) {
  switch (check) {
    case CompanionCheck::kCopy:
      return L"a copy of this program";
    case CompanionCheck::kMissing:
      return L"no such file";
    case CompanionCheck::kNotACopy:
      return L"it is not a copy of this program";
    case CompanionCheck::kNotAPlainFile:
      return L"it is a folder or a link, or reached through a link";
    case CompanionCheck::kUnreadable:
      return L"it or this program's own file cannot be read";
  }
  return L"unknown";
}
