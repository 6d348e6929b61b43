/*
 * Helpers for the removal tests. They cover a scratch folder under the temp path that deletes its
 * tree when destroyed, small file and folder probes, a reader of the deletions the system queues
 * for the next boot, and wrappers for starting child processes. Under Wine they also make Unix
 * symbolic and hard links by running the Unix ln, sh and rm programs. Most Win32 file calls take
 * the path through Long, so deep test trees still work. The Unix-link helpers poll the Windows
 * view of the path afterwards, and ShellFolderRedirect changes one per-user shell folder value for
 * its lifetime and restores it when destroyed.
 */
#include "engine/testing/removal_test_support.h"

#include "engine/process_launch.h"
#include "engine/util/path_text.h"

namespace removal_testing {

namespace {

std::wstring Long(const std::wstring& path) {
  return ToWin32LongPath(path);
}

// Test clean-up: removes what it can, unlinks links instead of following
// them, and never registers anything for restart.
void DeleteTreeQuietly(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  // The search pattern goes through Long too, so folders deeper than MAX_PATH are still listed.
  HANDLE search = ::FindFirstFileW(Long(folder + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..")
        continue;
      std::wstring path = folder + L"\\" + name;
      // Reparse points are tested before directories, so a junction or link is removed itself and
      // never recursed into. RemoveDirectoryW handles directory links and DeleteFileW handles file
      // links. RemoveUnixLink is the last resort when neither worked.
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (!::RemoveDirectoryW(Long(path).c_str()) && !::DeleteFileW(Long(path).c_str()))
          RemoveUnixLink(path);
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Recursion empties the subfolder and then removes it, using the same steps as for the top
        // folder.
        DeleteTreeQuietly(path);
      } else {
        ::SetFileAttributesW(Long(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(Long(path).c_str());
      }
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
  }
  ::SetFileAttributesW(Long(folder).c_str(), FILE_ATTRIBUTE_DIRECTORY);
  ::RemoveDirectoryW(Long(folder).c_str());
}

}  // namespace

// Names look like removal-4120-86011234-1 (process id, tick count, counter). The interlocked
// counter keeps two folders made in the same tick apart, and the loop tries new names until
// CreateDirectoryW succeeds.
ScratchFolder::ScratchFolder() {
  static LONG counter = 0;
  wchar_t temp[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring base = temp;
  // The trailing backslash from GetTempPathW is dropped so that the join below adds exactly one.
  if (!base.empty() && base.back() == L'\\')
    base.pop_back();
  for (;;) {
    path_ = base + L"\\removal-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
            std::to_wstring(::GetTickCount()) + L"-" +
            std::to_wstring(::InterlockedIncrement(&counter));
    if (::CreateDirectoryW(path_.c_str(), nullptr))
      break;
  }
}

ScratchFolder::~ScratchFolder() {
  DeleteTreeQuietly(path_);
}

// CREATE_ALWAYS truncates an existing file. The result is true only when the whole string went out
// in the single write.
bool WriteTestFile(const std::wstring& path, const std::string& content) {
  HANDLE file = ::CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  DWORD written = 0;
  BOOL ok = ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  ::CloseHandle(file);
  return ok && written == content.size();
}

// Parents are created first, by recursion. The check separator > 2 stops at the drive: for C:\a\b
// the separator is at 4, so C:\a is made first, and there the separator is at 2, so C: is never
// created.
bool MakeFolders(const std::wstring& path) {
  if (PathExists(path))
    return true;
  size_t separator = path.find_last_of(L'\\');
  if (separator != std::wstring::npos && separator > 2 && !MakeFolders(path.substr(0, separator)))
    return false;
  return ::CreateDirectoryW(Long(path).c_str(), nullptr) != FALSE;
}

bool PathExists(const std::wstring& path) {
  return ::GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Returns -1 when the attributes cannot be read. The two 32-bit halves are joined, so high 1 and
// low 0 give 4294967296.
long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(Long(path).c_str(), GetFileExInfoStandard, &data))
    return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// PendingFileRenameOperations is a REG_MULTI_SZ list of moves that the system carries out at the
// next boot. Only the sources whose destination is empty are returned, since those are deletions.
// The result is empty when the key cannot be opened or the value is missing.
std::vector<std::wstring> PendingDeletions() {
  std::vector<std::wstring> deletions;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager",
                      0, KEY_READ, &key) != ERROR_SUCCESS)
    return deletions;
  DWORD type = 0;
  DWORD size = 0;
  if (::RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) ==
          ERROR_SUCCESS &&
      type == REG_MULTI_SZ && size > 0) {
    // The buffer is two characters longer than the reported size, so the split below always ends
    // on zero characters.
    std::wstring text(size / sizeof(wchar_t) + 2, L'\0');
    ::RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type,
                       reinterpret_cast<BYTE*>(&text[0]), &size);
    // Pairs of source and destination; an empty destination is a deletion.
    std::vector<std::wstring> strings;
    size_t start = 0;
    // The split yields one string per zero, so two zeros in a row give an empty string. That is
    // how an empty destination appears.
    while (start < text.size()) {
      size_t end = text.find(L'\0', start);
      if (end == std::wstring::npos)
        end = text.size();
      strings.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    // Entries are read in pairs. An empty source comes from the trailing terminators, not from a
    // real entry, so it is skipped.
    for (size_t i = 0; i + 1 < strings.size(); i += 2) {
      if (strings[i].empty() || !strings[i + 1].empty())
        continue;
      std::wstring source = strings[i];
      if (source.compare(0, 4, L"\\??\\") == 0)
        source.erase(0, 4);
      deletions.push_back(source);
    }
  }
  ::RegCloseKey(key);
  return deletions;
}

int PendingIndex(const std::vector<std::wstring>& pending, const std::wstring& path) {
  std::wstring wanted = path;
  if (wanted.compare(0, 4, L"\\\\?\\") == 0)
    wanted.erase(0, 4);
  for (size_t i = 0; i < pending.size(); ++i) {
    if (::CompareStringOrdinal(pending[i].c_str(), -1, wanted.c_str(), -1, TRUE) == CSTR_EQUAL)
      return static_cast<int>(i);
  }
  return -1;
}

// Helper programs lie beside the running test binary.
std::wstring HelperProgram(const wchar_t* file_name) {
  return GetModuleFolder() + L"\\" + file_name;
}

// The quoted program path is the whole command line. The thread handle is closed at once and only
// the process handle is kept.
ChildProcess::ChildProcess(const std::wstring& program) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  std::wstring command = L"\"" + program + L"\"";
  if (::CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &info)) {
    ::CloseHandle(info.hThread);
    process_ = info.hProcess;
  }
}

// A child still running is ended here, so a failed test leaves nothing running.
ChildProcess::~ChildProcess() {
  if (!process_)
    return;
  Terminate();
  ::CloseHandle(process_);
}

bool ChildProcess::WaitForExit(DWORD milliseconds) const {
  return process_ && ::WaitForSingleObject(process_, milliseconds) == WAIT_OBJECT_0;
}

DWORD ChildProcess::ExitCode() const {
  DWORD code = 0;
  ::GetExitCodeProcess(process_, &code);
  return code;
}

// Only a child that has not already exited is terminated, with exit code 1, and then waited for up
// to 10 seconds.
void ChildProcess::Terminate() {
  if (process_ && !WaitForExit(0)) {
    ::TerminateProcess(process_, 1);
    WaitForExit(10000);
  }
}

// The command line is copied because CreateProcessW may write into its buffer. Returns true only
// if the process ended within the limit, and a process still running is left running.
bool RunAndWait(const std::wstring& command_line, DWORD milliseconds) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info = {};
  std::wstring command = command_line;
  if (!::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
    return false;
  bool ended = ::WaitForSingleObject(info.hProcess, milliseconds) == WAIT_OBJECT_0;
  ::CloseHandle(info.hThread);
  ::CloseHandle(info.hProcess);
  return ended;
}

// Uses the kernel32 export that Wine provides. Returns empty off Wine or when the path has no Unix
// form, and the returned buffer is freed from the process heap.
std::string UnixPathOf(const std::wstring& path) {
  using UnixFileNameFunction = char*(__cdecl*)(const wchar_t*);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto unix_file_name = reinterpret_cast<UnixFileNameFunction>(
      kernel ? ::GetProcAddress(kernel, "wine_get_unix_file_name") : nullptr);
  if (!unix_file_name)
    return std::string();
  char* unix_path = unix_file_name(path.c_str());
  if (!unix_path)
    return std::string();
  std::string result = unix_path;
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  return result;
}

namespace {

// Each byte becomes one wide character.
std::wstring Widen(const std::string& text) {
  return std::wstring(text.begin(), text.end());  // Test paths are ASCII.
}

}  // namespace

namespace {

// Runs a Unix program from the Unix side of Wine and waits until |path|
// shows to Windows programs (Wine may report the program's end before its
// work shows).
bool RunUnixAndWaitFor(const std::wstring& command_line, const std::wstring& path) {
  // The result of RunAndWait is ignored. Success depends only on the path appearing, checked 50
  // times at 100 ms intervals, so about 5 seconds.
  RunAndWait(command_line, 10000);
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      return true;
    ::Sleep(100);
  }
  return false;
}

}  // namespace

// target_text is passed on untranslated, so the link may be relative or point nowhere. Only the
// link's own path is turned into a Unix path.
bool MakeUnixSymlink(const std::string& target_text, const std::wstring& link) {
  std::string unix_link = UnixPathOf(link);
  if (unix_link.empty())
    return false;
  return RunUnixAndWaitFor(
      L"Z:\\bin\\ln -s \"" + Widen(target_text) + L"\" \"" + Widen(unix_link) + L"\"", link);
}

bool MakeUnixHardLink(const std::wstring& target, const std::wstring& link) {
  std::string unix_target = UnixPathOf(target);
  std::string unix_link = UnixPathOf(link);
  if (unix_target.empty() || unix_link.empty())
    return false;
  return RunUnixAndWaitFor(
      L"Z:\\bin\\ln \"" + Widen(unix_target) + L"\" \"" + Widen(unix_link) + L"\"", link);
}

// Success means the folder's path now reads as a reparse point, meaning the link has replaced the
// real folder.
bool SwapFolderForUnixSymlink(const std::wstring& folder, const std::wstring& target) {
  std::string unix_folder = UnixPathOf(folder);
  std::string unix_target = UnixPathOf(target);
  if (unix_folder.empty() || unix_target.empty())
    return false;
  // Moved aside and replaced in one Unix command, as an attacker racing the
  // walk would.
  // One argument to sh: the inner quotes escaped the way Windows command
  // lines are split into arguments.
  std::wstring script = L"mv \\\"" + Widen(unix_folder) + L"\\\" \\\"" + Widen(unix_folder) +
                        L".aside\\\" && ln -s \\\"" + Widen(unix_target) + L"\\\" \\\"" +
                        Widen(unix_folder) + L"\\\"";
  RunAndWait(L"Z:\\bin\\sh -c \"" + script + L"\"", 10000);
  for (int attempt = 0; attempt < 50; ++attempt) {
    DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return true;
    ::Sleep(100);
  }
  return false;
}

// True once the path no longer exists, checked for about 5 seconds.
bool RemoveUnixLink(const std::wstring& link) {
  std::string unix_link = UnixPathOf(link);
  if (unix_link.empty())
    return false;
  RunAndWait(L"Z:\\bin\\rm -f \"" + Widen(unix_link) + L"\"", 10000);
  for (int attempt = 0; attempt < 50 && PathExists(link); ++attempt)
    ::Sleep(100);
  return !PathExists(link);
}

namespace {
const wchar_t kUserShellFolders[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
}  // namespace

// The earlier value and its type are saved before folder is written as REG_SZ. If the key cannot
// be opened, nothing is saved or written.
ShellFolderRedirect::ShellFolderRedirect(const wchar_t* value_name, const std::wstring& folder)
    : value_name_(value_name) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, KEY_READ | KEY_WRITE, &key) !=
      ERROR_SUCCESS)
    return;
  wchar_t old_value[1024] = {};
  // The size is one character short of the buffer, so the zero-filled last character always ends
  // old_value.
  DWORD size = sizeof(old_value) - sizeof(wchar_t);
  DWORD type = 0;
  had_value_ = ::RegQueryValueExW(key, value_name, nullptr, &type,
                                  reinterpret_cast<BYTE*>(old_value), &size) == ERROR_SUCCESS;
  old_type_ = type;
  old_value_ = old_value;
  ::RegSetValueExW(key, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  ::RegCloseKey(key);
}

// The saved value is written back with its old type, up to its first zero, and a value that did
// not exist before is deleted.
ShellFolderRedirect::~ShellFolderRedirect() {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_CURRENT_USER, kUserShellFolders, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
    return;
  if (had_value_) {
    ::RegSetValueExW(key, value_name_.c_str(), 0, old_type_,
                     reinterpret_cast<const BYTE*>(old_value_.c_str()),
                     static_cast<DWORD>((old_value_.size() + 1) * sizeof(wchar_t)));
  } else {
    ::RegDeleteValueW(key, value_name_.c_str());
  }
  ::RegCloseKey(key);
}

}  // namespace removal_testing
