// Helpers for tests that run under Wine against the real file system: host
// build paths seen from Windows, throwaway folders, and waiting for a file.
#ifndef TRELLUNE_ENGINE_TESTING_TEST_SUPPORT_H_
#define TRELLUNE_ENGINE_TESTING_TEST_SUPPORT_H_

#include <windows.h>

#include <string>

namespace testing_support {

// A path of the build machine ("/work/...") as Windows sees it under Wine,
// where drive Z: is the host's root.
std::wstring HostPathToWindows(const char* host_path);

// Writes |contents| as the whole file; false on failure.
bool WriteFileBytes(const std::wstring& path, const std::string& contents);
// The whole file, or empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
// True once |path| exists, polling until |timeout_ms| has passed.
bool WaitForFile(const std::wstring& path, DWORD timeout_ms);
// Deletes a folder and everything in it; false when something stayed.
bool DeleteTree(const std::wstring& path);

// A new, empty folder under the temporary folder (its name can carry blanks),
// deleted with its contents when the object goes.
class ScopedTempFolder {
 public:
  explicit ScopedTempFolder(const std::wstring& name_prefix = L"trellune test");
  // A folder at |path|, which must not exist yet; created with its parents.
  static ScopedTempFolder At(const std::wstring& path);
  ScopedTempFolder(ScopedTempFolder&& other);
  ~ScopedTempFolder();
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

  const std::wstring& path() const { return path_; }
  bool valid() const { return !path_.empty(); }

 private:
  struct AtPath {};
  ScopedTempFolder(AtPath, const std::wstring& path);
  std::wstring path_;
};

}  // namespace testing_support

#endif  // TRELLUNE_ENGINE_TESTING_TEST_SUPPORT_H_
