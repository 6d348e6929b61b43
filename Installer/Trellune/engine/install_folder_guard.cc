#include "engine/install_folder_guard.h"

#include <windows.h>

#include <shlobj.h>
#include <userenv.h>
#include <wctype.h>

#include "engine/file_removal.h"
#include "engine/settings_store.h"

namespace {

const wchar_t kLauncherFileName[] = L"Pomerix.exe";

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// |path| without a "\\?\" or "\\?\UNC\" prefix and with "\" separators only,
// so that both spellings of a folder compare equal.
std::wstring StripDevicePrefix(const std::wstring& path) {
  std::wstring plain = path;
  for (wchar_t& c : plain) {
    if (c == L'/')
      c = L'\\';
  }
  if (plain.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    return L"\\\\" + plain.substr(8);
  if (plain.compare(0, 4, L"\\\\?\\") == 0)
    return plain.substr(4);
  return plain;
}

// The text two folder paths are compared by: device prefix and trailing
// separators gone, upper case ("C:\" becomes "C:").
std::wstring ComparisonKey(const std::wstring& path) {
  std::wstring key = StripDevicePrefix(path);
  while (!key.empty() && key.back() == L'\\')
    key.pop_back();
  for (wchar_t& c : key)
    c = static_cast<wchar_t>(towupper(c));
  return key;
}

// Length of the root of the full path |path| ("C:\" or "\\server\share"),
// 0 when |path| is not a full path. |is_bare_server| tells that |path| names
// a server without a share.
size_t FullPathRootLength(const std::wstring& path, bool* is_bare_server) {
  *is_bare_server = false;
  if (path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\')
    return 3;
  if (path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\') {
    size_t server_end = path.find(L'\\', 2);
    if (server_end == std::wstring::npos || server_end + 1 >= path.size()) {
      *is_bare_server = true;
      return path.size();
    }
    size_t share_end = path.find(L'\\', server_end + 1);
    return share_end == std::wstring::npos ? path.size() : share_end;
  }
  return 0;
}

// The folder |key| is directly in (keys have no trailing separator).
std::wstring ParentKey(const std::wstring& key) {
  size_t separator = key.rfind(L'\\');
  return separator == std::wstring::npos ? std::wstring() : key.substr(0, separator);
}

std::wstring ShellFolder(int csidl) {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return std::wstring();
  return folder;
}

std::wstring EnvironmentValue(const wchar_t* name) {
  DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0)
    return std::wstring();
  std::wstring value(size, L'\0');
  size = ::GetEnvironmentVariableW(name, &value[0], size);
  value.resize(size);
  return value;
}

std::wstring RunningExecutablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0)
      return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // Cut short: try a larger buffer.
  }
}

void AddCanonical(std::vector<std::wstring>* list, const std::wstring& path) {
  if (!path.empty())
    list->push_back(CanonicalizeFolderPath(path));
}

}  // namespace

InstallFolderVerdict ClassifyInstallFolder(const std::wstring& path,
                                           const ProtectedFolders& folders) {
  if (path.empty())
    return InstallFolderVerdict::kEmpty;
  std::wstring plain = StripDevicePrefix(path);
  bool is_bare_server = false;
  size_t root_length = FullPathRootLength(plain, &is_bare_server);
  if (root_length == 0)
    return InstallFolderVerdict::kRelative;
  if (is_bare_server)
    return InstallFolderVerdict::kRoot;

  // Whatever follows the root must be plain names: "." and ".." parts, and
  // names the file system would trim (ending in "." or " "), mean the text is
  // not the canonical name of the folder it reaches.
  bool has_name = false;
  size_t start = root_length;
  while (start < plain.size()) {
    size_t end = plain.find(L'\\', start);
    if (end == std::wstring::npos)
      end = plain.size();
    if (end > start) {
      wchar_t last = plain[end - 1];
      if (last == L'.' || last == L' ')
        return InstallFolderVerdict::kRelative;
      has_name = true;
    }
    start = end + 1;
  }
  if (!has_name)
    return InstallFolderVerdict::kRoot;

  std::wstring key = ComparisonKey(plain);
  if (!folders.windows.empty() && IsSameOrInsideFolder(key, folders.windows))
    return InstallFolderVerdict::kWindowsFolder;
  for (const std::wstring& root : folders.profile_roots) {
    if (root.empty())
      continue;
    std::wstring root_key = ComparisonKey(root);
    if (key == root_key || ParentKey(key) == root_key)
      return InstallFolderVerdict::kUserProfile;
  }
  for (const std::wstring& folder : folders.exact) {
    if (!folder.empty() && key == ComparisonKey(folder))
      return InstallFolderVerdict::kProtected;
  }
  return InstallFolderVerdict::kAccepted;
}

bool IsSameOrInsideFolder(const std::wstring& path, const std::wstring& folder) {
  std::wstring path_key = ComparisonKey(path);
  std::wstring folder_key = ComparisonKey(folder);
  if (folder_key.empty() || path_key.size() < folder_key.size())
    return false;
  if (path_key.compare(0, folder_key.size(), folder_key) != 0)
    return false;
  return path_key.size() == folder_key.size() || path_key[folder_key.size()] == L'\\';
}

std::wstring CanonicalizeFolderPath(const std::wstring& path) {
  if (path.empty())
    return std::wstring();
  DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0)
    return std::wstring();
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
  if (size == 0 || size >= full.size())
    return std::wstring();
  full.resize(size);

  // Short (8.3) names would let a protected folder slip past the comparison.
  DWORD long_size = ::GetLongPathNameW(full.c_str(), nullptr, 0);
  if (long_size != 0) {
    std::wstring long_form(long_size, L'\0');
    long_size = ::GetLongPathNameW(full.c_str(), &long_form[0], long_size);
    if (long_size != 0 && long_size < long_form.size()) {
      long_form.resize(long_size);
      full.swap(long_form);
    }
  }
  // A root keeps its separator ("C:\"); any other folder loses it.
  while (full.size() > 1 && IsSeparator(full.back()) && full[full.size() - 2] != L':' &&
         !(full.size() == 2 && IsSeparator(full[0])))
    full.pop_back();
  return full;
}

ProtectedFolders LookUpProtectedFolders() {
  ProtectedFolders folders;
  wchar_t windows[MAX_PATH] = {};
  UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (length > 0 && length < MAX_PATH)
    folders.windows = CanonicalizeFolderPath(windows);

  wchar_t profiles[MAX_PATH] = {};
  DWORD profiles_size = MAX_PATH;
  if (::GetProfilesDirectoryW(profiles, &profiles_size))
    AddCanonical(&folders.profile_roots, profiles);
  // Profiles may also live elsewhere; the user's own profile's folder counts.
  std::wstring profile = ShellFolder(CSIDL_PROFILE);
  size_t separator = profile.find_last_of(L"\\/");
  if (separator != std::wstring::npos && separator > 2)
    AddCanonical(&folders.profile_roots, profile.substr(0, separator));

  static const int kExactFolders[] = {
      CSIDL_PROGRAM_FILES,      CSIDL_PROGRAM_FILESX86,  CSIDL_COMMON_APPDATA,
      CSIDL_PROFILE,            CSIDL_DESKTOPDIRECTORY,  CSIDL_COMMON_DESKTOPDIRECTORY,
      CSIDL_PERSONAL,           CSIDL_COMMON_DOCUMENTS,  CSIDL_LOCAL_APPDATA,
      CSIDL_APPDATA,            CSIDL_STARTMENU,         CSIDL_COMMON_STARTMENU,
      CSIDL_PROGRAMS,           CSIDL_COMMON_PROGRAMS,
  };
  for (int csidl : kExactFolders)
    AddCanonical(&folders.exact, ShellFolder(csidl));
  // A 32-bit process on 64-bit Windows sees the x86 folder through the shell;
  // the native one is only named in the environment.
  AddCanonical(&folders.exact, EnvironmentValue(L"ProgramW6432"));
  AddCanonical(&folders.exact, EnvironmentValue(L"ProgramFiles"));
  return folders;
}

bool IsRemovableInstallFolder(const std::wstring& folder) {
  if (ClassifyInstallFolder(folder, LookUpProtectedFolders()) != InstallFolderVerdict::kAccepted)
    return false;
  DWORD launcher = ::GetFileAttributesW(ToWin32LongPath(JoinPath(folder, kLauncherFileName)).c_str());
  if (launcher != INVALID_FILE_ATTRIBUTES && !(launcher & FILE_ATTRIBUTE_DIRECTORY))
    return true;
  std::wstring running = CanonicalizeFolderPath(RunningExecutablePath());
  return !running.empty() && IsSameOrInsideFolder(running, folder);
}

bool RemoveInstallFolder(const std::wstring& install_folder) {
  std::wstring folder = CanonicalizeFolderPath(install_folder);
  if (!IsRemovableInstallFolder(folder))
    return false;
  RemoveFolderTree(folder + L"\\");
  return true;
}
