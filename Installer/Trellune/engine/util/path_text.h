// The spellings of a Windows path, as text: separators, drive roots, the
// "\\?\" long-path and "\\?\UNC\" forms, and the key two spellings of one
// folder are compared by. Pure functions: nothing on disk is asked, so the
// install-folder guard, the folder check, the handle layer and the removal
// walk all take their path text from here and agree on it.
#ifndef TRELLUNE_ENGINE_UTIL_PATH_TEXT_H_
#define TRELLUNE_ENGINE_UTIL_PATH_TEXT_H_

#include <stddef.h>

#include <string>

// "\" or "/".
bool IsPathSeparator(wchar_t c);

// |path| in the form the file functions accept at any length: a full path of
// MAX_PATH - 12 characters or more ("C:\..." or "\\server\share\...") gets
// the "\\?\" ("\\?\UNC\") prefix, with "/" turned into "\" since the prefixed
// form is taken literally. Shorter paths, relative paths and paths already in
// a device form are returned unchanged.
std::wstring ToWin32LongPath(const std::wstring& path);

// The "\\?\" form of the full path |path| whatever its length ("C:\a"
// becomes "\\?\C:\a", "\\server\share\a" becomes "\\?\UNC\server\share\a",
// "/" becomes "\"): the form that is taken literally, so that names ending
// in "." or " " keep them. Paths already in a device form and relative paths
// are returned unchanged.
std::wstring ToLiteralPath(const std::wstring& path);

// |path| with "\\?\" removed ("\\?\UNC\x" becomes "\\x").
std::wstring WithoutLongPathPrefix(const std::wstring& path);

// |path| with "\" separators only and without a "\\?\" or "\\?\UNC\"
// prefix, so that both spellings of a path read the same.
std::wstring StripDevicePrefix(const std::wstring& path);

// True when |path| is a full path on a drive letter, "C:\..." or
// "\\?\C:\..."; devices, shares and relative forms are not.
bool IsLocalDrivePath(const std::wstring& path);

// The length of the drive root "C:\" at the start of |path| (3), or 0 when
// |path| does not start with one. "/" does not count: see StripDevicePrefix.
size_t DriveRootLength(const std::wstring& path);

// Removes trailing separators from |path|, except the one of a drive root
// ("C:\" stays).
void TrimTrailingSeparators(std::wstring* path);

// The text two folder paths are compared by: device prefix and trailing
// separators gone, upper case ("C:\" becomes "C:").
std::wstring PathComparisonKey(const std::wstring& path);

// True when |path| is |folder| itself or lies anywhere inside it, comparing
// full paths without regard to case, a device prefix or a trailing
// separator. False for an empty |folder|.
bool IsSameOrInsideFolder(const std::wstring& path, const std::wstring& folder);

// True when the final paths |a| and |b| name the same place: compared without
// regard to case (ordinal, as the file system compares names).
bool SameFinalPath(const std::wstring& a, const std::wstring& b);

#endif  // TRELLUNE_ENGINE_UTIL_PATH_TEXT_H_
