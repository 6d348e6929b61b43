/*
 * Implements FilePath's operations by scanning the wide string for either separator. A leading
 * letter-colon drive is measured first and kept apart from the components that follow it.
 */
#include "base/files/file_path.h"

#include "base/strings/string_util.h"

namespace base {

size_t FilePath::DriveLength() const {
  if (path_.size() >= 2 && path_[1] == L':' &&
      ((path_[0] >= L'A' && path_[0] <= L'Z') || (path_[0] >= L'a' && path_[0] <= L'z'))) {
    return 2;
  }
  return 0;
}

FilePath FilePath::DirName() const {
  const size_t drive = DriveLength();
  std::wstring dir = path_;
  // Trailing separators belong to no component; a root keeps one.
  while (dir.size() > drive + 1 && IsSeparator(dir.back())) dir.pop_back();
  size_t last = dir.find_last_of(L"\\/");
  // No separator after the drive: "C:x" gives "C:" and "file.txt" gives ".".
  if (last == std::wstring::npos || last < drive) {
    return FilePath(drive ? dir.substr(0, drive) : std::wstring(L"."));
  }
  // The only separator sits right after the drive or opens the path: "C:\b.exe" gives "C:\" and
  // "\a" gives "\".
  if (last == drive) return FilePath(dir.substr(0, drive + 1));
  // For "\\server" the last separator is the second of the leading pair, which is kept whole as
  // the root.
  if (last == drive + 1 && drive == 0 && IsSeparator(dir[0])) return FilePath(dir.substr(0, 2));
  // Cuts at the last separator, then drops separators doubled before it: "C:\a\\b" becomes "C:\a\"
  // and then "C:\a".
  dir.resize(last);
  while (dir.size() > drive + 1 && IsSeparator(dir.back())) dir.pop_back();
  return FilePath(dir);
}

FilePath FilePath::BaseName() const {
  const size_t drive = DriveLength();
  std::wstring base = path_.substr(drive);
  while (base.size() > 1 && IsSeparator(base.back())) base.pop_back();
  size_t last = base.find_last_of(L"\\/");
  // The size check keeps a lone "\" as it is; the drive is already cut off, so "C:x" gives "x".
  if (last != std::wstring::npos && base.size() > 1) base.erase(0, last + 1);
  return FilePath(base);
}

FilePath FilePath::Append(std::wstring_view component) const {
  std::wstring joined = path_;
  // A bare drive takes no separator, so "C:" plus "b" stays the drive-relative "C:b".
  if (!joined.empty() && !IsSeparator(joined.back()) && DriveLength() != joined.size()) {
    joined.push_back(L'\\');
  }
  joined.append(component);
  return FilePath(joined);
}

bool FilePath::ReferencesParent() const {
  size_t start = 0;
  // The bound includes size() so that the last component, even an empty one after a trailing
  // separator, is examined once.
  while (start <= path_.size()) {
    size_t end = path_.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = path_.size();
    std::wstring_view component(path_.data() + start, end - start);
    bool only_dots_and_space = !component.empty();
    for (wchar_t c : component) {
      if (c != L'.' && !IsWideWhitespace(c)) only_dots_and_space = false;
    }
    if (only_dots_and_space && component.find(L"..") != std::wstring_view::npos) return true;
    start = end + 1;
  }
  return false;
}

bool FilePath::IsAbsolute() const {
  const size_t drive = DriveLength();
  if (drive) return path_.size() > drive && IsSeparator(path_[drive]);
  // Without a drive, only a doubled leading separator counts; "\a" depends on the current drive.
  return path_.size() >= 2 && IsSeparator(path_[0]) && IsSeparator(path_[1]);
}

}  // namespace base
