/*
 * Helpers for tests run under Wine: host paths turned into "Z:" paths, whole-file writes and
 * reads, polling for a file, recursive deletion, and ScopedTempFolder, which owns one new folder
 * and removes it with DeleteTree on destruction. Only a folder the object created itself is owned,
 * and a move hands ownership on by emptying the source's path.
 */
#include "engine/testing/test_support.h"

#include <atomic>

#include "engine/shell_folders.h"

namespace testing_support {

std::wstring HostPathToWindows(const char* host_path) {
  std::wstring path = L"Z:";
  // Each byte is widened on its own, with no UTF-8 decoding; "/work/a" becomes "Z:\work\a".
  for (const char* c = host_path; *c; ++c)
    path += (*c == '/') ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
  return path;
}

bool WriteFileBytes(const std::wstring& path, const std::string& contents) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  BOOL ok = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written,
                      nullptr);
  CloseHandle(file);
  // An empty |contents| still truncates or creates the file and returns true.
  return ok && written == contents.size();
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return std::string();
  std::string contents;
  char chunk[4096];
  DWORD read = 0;
  // Stops at end of file (zero bytes read) or on a read error, keeping what was read up to then.
  while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
    contents.append(chunk, read);
  CloseHandle(file);
  return contents;
}

bool WaitForFile(const std::wstring& path, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  for (;;) {
    // Checked before the deadline test, so a timeout of 0 still checks once.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      return true;
    if (GetTickCount64() >= deadline)
      return false;
    Sleep(50);
  }
}

bool DeleteTree(const std::wstring& path) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..")
        continue;
      const std::wstring child = path + L"\\" + name;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteTree(child);
      } else {
        // Clears read-only so DeleteFileW can remove the file.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  }
  // Failures inside are not returned on their own; they show as this call failing on a folder that
  // is not empty.
  return RemoveDirectoryW(path.c_str()) != 0;
}

ScopedTempFolder::ScopedTempFolder(const std::wstring& name_prefix) {
  // Shared by every instance in the process; with the process id it gives names such as "trellune
  // test 1234-0".
  static std::atomic<int> counter{0};
  wchar_t temp[MAX_PATH] = {};
  if (!GetTempPathW(MAX_PATH, temp))
    return;
  std::wstring base = temp;
  // When all 100 names fail, path_ stays empty and valid() is false.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring candidate = base + name_prefix + L" " + std::to_wstring(GetCurrentProcessId()) +
                             L"-" + std::to_wstring(counter++);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
  }
}

ScopedTempFolder::ScopedTempFolder(AtPath, const std::wstring& path) {
  // An existing path is never taken, so the destructor cannot delete a folder the object did not
  // create.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES && CreateDirectoryTree(path))
    path_ = path;
}

ScopedTempFolder ScopedTempFolder::At(const std::wstring& path) {
  return ScopedTempFolder(AtPath(), path);
}

ScopedTempFolder::ScopedTempFolder(ScopedTempFolder&& other) : path_(std::move(other.path_)) {
  // Emptied so the moved-from destructor deletes nothing.
  other.path_.clear();
}

ScopedTempFolder::~ScopedTempFolder() {
  if (!path_.empty())
    DeleteTree(path_);
}

}  // namespace testing_support
