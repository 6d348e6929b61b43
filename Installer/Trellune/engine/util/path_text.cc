#include "engine/util/path_text.h"

#include <windows.h>

#include <wctype.h>

namespace {

// Paths from this length on no longer fit the plain Win32 file functions
// (folders are limited to MAX_PATH minus room for an 8.3 file name).
const size_t kLongPathThreshold = MAX_PATH - 12;

const wchar_t kLongPathPrefix[] = L"\\\\?\\";
const wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";

// The test path[0] < 0x80 limits the drive letter to A-Z and a-z, since iswalpha also accepts
// letters outside ASCII.
bool StartsWithDriveRoot(const std::wstring& path) {
  return path.size() >= 3 && iswalpha(path[0]) && path[0] < 0x80 && path[1] == L':' &&
         IsPathSeparator(path[2]);
}

// "\\server\..." but not "\\?\", "\\.\" or "\\\".
bool StartsWithShare(const std::wstring& path) {
  return path.size() >= 3 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) &&
         path[2] != L'?' && path[2] != L'.' && !IsPathSeparator(path[2]);
}

}  // namespace

bool IsPathSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// MAX_PATH - 12 is 248, so a 248-character path is prefixed and a 247-character one is not.
std::wstring ToWin32LongPath(const std::wstring& path) {
  if (path.size() < kLongPathThreshold)
    return path;
  return ToLiteralPath(path);
}

std::wstring ToLiteralPath(const std::wstring& path) {
  std::wstring prefixed;
  if (StartsWithDriveRoot(path)) {
    prefixed = kLongPathPrefix + path;
  } else if (StartsWithShare(path)) {
    // substr(2) drops the two leading separators, so \\server\share becomes \\?\UNC\server\share.
    prefixed = kLongUncPrefix + path.substr(2);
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

std::wstring WithoutLongPathPrefix(const std::wstring& path) {
  // The UNC prefix is tested first because it also begins with \\?\, and stripping only that would
  // leave UNC\server.
  if (path.compare(0, 8, kLongUncPrefix) == 0)
    return L"\\\\" + path.substr(8);
  if (path.compare(0, 4, kLongPathPrefix) == 0)
    return path.substr(4);
  return path;
}

std::wstring StripDevicePrefix(const std::wstring& path) {
  std::wstring plain = path;
  // Slashes are turned first, so a //?/ spelling is also recognised by the prefix check.
  for (wchar_t& c : plain) {
    if (c == L'/')
      c = L'\\';
  }
  return WithoutLongPathPrefix(plain);
}

bool IsLocalDrivePath(const std::wstring& path) {
  std::wstring plain = path;
  if (plain.compare(0, 4, kLongPathPrefix) == 0)
    plain.erase(0, 4);
  return StartsWithDriveRoot(plain);
}

size_t DriveRootLength(const std::wstring& path) {
  if (path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\')
    return 3;
  return 0;
}

void TrimTrailingSeparators(std::wstring* path) {
  while (path->size() > 3 && IsPathSeparator(path->back()))
    path->pop_back();
}

std::wstring PathComparisonKey(const std::wstring& path) {
  std::wstring key = StripDevicePrefix(path);
  while (!key.empty() && key.back() == L'\\')
    key.pop_back();
  for (wchar_t& c : key)
    c = static_cast<wchar_t>(towupper(c));
  return key;
}

bool IsSameOrInsideFolder(const std::wstring& path, const std::wstring& folder) {
  std::wstring path_key = PathComparisonKey(path);
  std::wstring folder_key = PathComparisonKey(folder);
  // An empty folder key, which comes from an empty path or a bare prefix, holds nothing.
  if (folder_key.empty() || path_key.size() < folder_key.size())
    return false;
  if (path_key.compare(0, folder_key.size(), folder_key) != 0)
    return false;
  // The character after the match must be a separator: C:\A\B2 starts with C:\A\B but is not
  // inside it.
  return path_key.size() == folder_key.size() || path_key[folder_key.size()] == L'\\';
}

bool SameFinalPath(const std::wstring& a, const std::wstring& b) {
  // Lengths are compared first, and CompareStringOrdinal with TRUE then ignores case, so a
  // trailing separator or a trailing dot still makes two paths differ.
  return a.size() == b.size() &&
         ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}
