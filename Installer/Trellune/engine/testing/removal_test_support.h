// Helpers for the removal tests: throwaway folders in the test prefix's temp
// folder, the system's list of deletions registered for the next restart, and
// the helper programs built beside the test program.
#ifndef TRELLUNE_ENGINE_TESTING_REMOVAL_TEST_SUPPORT_H_
#define TRELLUNE_ENGINE_TESTING_REMOVAL_TEST_SUPPORT_H_

#include <windows.h>

#include <string>
#include <vector>

namespace removal_testing {

// A new, empty folder under the temp folder, removed with what is left in it
// when the object goes (links inside are unlinked, never followed).
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, without trailing separator.
  const std::wstring& path() const { return path_; }
  // |relative| inside the folder.
  std::wstring Child(const std::wstring& relative) const { return path_ + L"\\" + relative; }

 private:
  std::wstring path_;
};

// Creates |path| (parents must exist) holding |content|; true on success.
bool WriteTestFile(const std::wstring& path, const std::string& content = "x");
// Creates |path| and its missing parents; paths of any length.
bool MakeFolders(const std::wstring& path);
bool PathExists(const std::wstring& path);
// The size of the file |path|, or -1.
long long FileSize(const std::wstring& path);

// The paths registered for deletion at the next restart, in registration
// order, without the "\??\" prefix.
std::vector<std::wstring> PendingDeletions();
// The position of |path| in |pending| (compared ignoring case), or -1.
int PendingIndex(const std::vector<std::wstring>& pending, const std::wstring& path);

// A helper program built beside the running test program.
std::wstring HelperProgram(const wchar_t* file_name);

// A started process; ended (if still running) and closed on destruction.
class ChildProcess {
 public:
  // Starts |program| without arguments; check valid().
  explicit ChildProcess(const std::wstring& program);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool valid() const { return process_ != nullptr; }
  // Waits up to |milliseconds| for the process to end; true when it has.
  bool WaitForExit(DWORD milliseconds) const;
  DWORD ExitCode() const;
  void Terminate();

 private:
  HANDLE process_ = nullptr;
};

// Runs |command_line| and waits up to |milliseconds|; true when it ran and
// ended in time. Under Wine a Unix program can be named by its "Z:" path.
bool RunAndWait(const std::wstring& command_line, DWORD milliseconds);

// The Unix path of |path| when running under Wine, else empty.
std::string UnixPathOf(const std::wstring& path);

// Makes a Unix symbolic link |link| (a Windows path in the prefix) pointing
// at |target_text|, from the Unix side as Wine's own programs cannot; a link
// to a folder shows to Windows programs as a folder with the reparse-point
// attribute, a link to a file as the file itself. False when not under Wine
// or when it fails (a dangling link counts as failed: it does not show).
bool MakeUnixSymlink(const std::string& target_text, const std::wstring& link);
// Makes |link| a second name (Unix hard link) of the file |target|.
bool MakeUnixHardLink(const std::wstring& target, const std::wstring& link);
// Moves the folder |folder| to "<folder>.aside" and puts a Unix symbolic link
// to |target| in its place, as one Unix command. False when not under Wine or
// when the link does not show.
bool SwapFolderForUnixSymlink(const std::wstring& folder, const std::wstring& target);
// Removes such a link from the Unix side.
bool RemoveUnixLink(const std::wstring& link);

// Points the user's shell folder |value_name| ("Desktop", "Local AppData")
// at |folder| in the user's "User Shell Folders" key, as any program of the
// user can, and sets the old value back when it goes.
class ShellFolderRedirect {
 public:
  ShellFolderRedirect(const wchar_t* value_name, const std::wstring& folder);
  ~ShellFolderRedirect();
  ShellFolderRedirect(const ShellFolderRedirect&) = delete;
  ShellFolderRedirect& operator=(const ShellFolderRedirect&) = delete;

 private:
  std::wstring value_name_;
  bool had_value_ = false;
  DWORD old_type_ = REG_EXPAND_SZ;
  std::wstring old_value_;
};

}  // namespace removal_testing

#endif  // TRELLUNE_ENGINE_TESTING_REMOVAL_TEST_SUPPORT_H_
