#include "backup/backup_check.h"

#include <windows.h>
#include <shlwapi.h>

namespace coffrel {

bool JoinBackupPath(const std::string& head, const std::string& tail,
                    std::string* joined) {
  // head, "/", tail and the terminating zero.
  const size_t needed = head.size() + 1 + tail.size() + 1;
  if (needed > kPathBufferSize)
    return false;
  *joined = head + "/" + tail;
  return true;
}

bool IsPlainFolderName(const std::string& identifier) {
  if (identifier.empty() || identifier == "." || identifier == "..")
    return false;
  for (unsigned char c : identifier) {
    if (c < 0x20 || c == '/' || c == '\\' || c == ':')
      return false;
  }
  return true;
}

bool BackupFilePathsFit(const std::string& backup_path) {
  std::string ignored;
  for (const char* name : kBackupFileNames) {
    if (!JoinBackupPath(backup_path, name, &ignored))
      return false;
  }
  return true;
}

uint64_t CombineFileSize(uint32_t high, uint32_t low) {
  return (static_cast<uint64_t>(high) << 32) | low;
}

namespace {

// The size recorded in the directory entry of exactly |path|, or 0 when the
// search finds nothing.
uint64_t DirectoryEntrySize(const std::string& path) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(path.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE)
    return 0;
  FindClose(find);
  // Both halves count: a file that is an exact multiple of 4 GiB is not empty.
  return CombineFileSize(data.nFileSizeHigh, data.nFileSizeLow);
}

}  // namespace

bool CheckBackupFiles(const std::string& backup_path) {
  for (const char* name : kBackupFileNames) {
    std::string file;
    if (!JoinBackupPath(backup_path, name, &file))
      return false;
    if (!PathFileExistsA(file.c_str()) || DirectoryEntrySize(file) == 0)
      return false;
  }
  return true;
}

}  // namespace coffrel
