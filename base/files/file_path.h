#ifndef BASE_FILES_FILE_PATH_H_
#define BASE_FILES_FILE_PATH_H_

#include <string>
#include <string_view>

namespace base {

// A Windows path held as wide text. Pure text operations: nothing here touches
// the file system. Both "\" and "/" count as separators; "\" is written.
class FilePath {
 public:
  FilePath() = default;
  explicit FilePath(std::wstring_view path) : path_(path) {}

  const std::wstring& value() const { return path_; }
  bool empty() const { return path_.empty(); }

  // The path without its last component and without trailing separators,
  // except that a root stays a root: "C:\a\b.exe" -> "C:\a", "C:\b.exe" ->
  // "C:\", "\\server\share" -> "\\server". A path with no separator gives its
  // drive ("C:x" -> "C:") or "." when it has none.
  FilePath DirName() const;

  // The last component: "C:\a\b.exe" -> "b.exe". Trailing separators are
  // ignored ("C:\a\" -> "a"); a root gives itself.
  FilePath BaseName() const;

  // This path followed by |component| with exactly one separator between
  // them, unless this path is empty or already ends with a separator (or is a
  // bare drive "C:"). |component| is taken as it stands.
  FilePath Append(std::wstring_view component) const;

  // True when a component consists only of dots and white space and contains
  // "..": such a path may lead out of the folder it names.
  bool ReferencesParent() const;

  // True for "X:\..." and "\\server\..." paths: ones that do not depend on the
  // current directory or drive.
  bool IsAbsolute() const;

  static bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

 private:
  // Length of a leading "X:" drive prefix (2), or 0.
  size_t DriveLength() const;

  std::wstring path_;
};

}  // namespace base

#endif  // BASE_FILES_FILE_PATH_H_
