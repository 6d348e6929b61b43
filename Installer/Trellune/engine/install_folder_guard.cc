#include "engine/install_folder_guard.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <userenv.h>
#include <wctype.h>

#include <utility>

#include "engine/file_handle.h"
#include "engine/file_removal.h"
#include "engine/process_launch.h"
#include "engine/settings_store.h"
#include "engine/user_profile.h"
#include "engine/util/path_text.h"
#include "engine/util/scoped_win.h"

namespace {

const wchar_t kLauncherFileName[] = L"Pomerix.exe";

// True for the forms that reach a device, a volume or a share rather than a
// folder on a local drive: "\\.\...", "\\?\GLOBALROOT\...", "\\?\UNC\...",
// "\\?\Volume{...}", "\\??\...", and every "\\server\share" (an admin
// share such as "\\localhost\C$" included). "\\?\C:\..." is a local path.
bool IsDeviceOrShareForm(const std::wstring& path) {
  if (path.size() < 2 || !IsPathSeparator(path[0]) || !IsPathSeparator(path[1]))
    return path.compare(0, 4, L"\\??\\") == 0;
  if (path.size() >= 4 && path[2] == L'?' && IsPathSeparator(path[3])) {
    std::wstring rest = path.substr(4);
    return !(rest.size() >= 2 && iswalpha(rest[0]) && rest[1] == L':');
  }
  return true;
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
    list->push_back(FullLongPath(path));
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  ScopedCoTaskMem<wchar_t> path;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, path.Receive())) && path)
    return path.get();
  return std::wstring();
}

// A value of the machine's registry (not the user's), expanded; empty when
// absent. |view| is 0 or KEY_WOW64_64KEY.
std::wstring MachineValue(const wchar_t* key_path, const wchar_t* name, REGSAM view) {
  ScopedRegKey key;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, KEY_QUERY_VALUE | view, key.Receive()) !=
      ERROR_SUCCESS)
    return std::wstring();
  wchar_t value[MAX_PATH] = {};
  DWORD size = sizeof(value) - sizeof(wchar_t);
  DWORD type = 0;
  const LONG result =
      ::RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  key.Reset();
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
    return std::wstring();
  if (type == REG_SZ)
    return value;
  wchar_t expanded[MAX_PATH] = {};
  DWORD length = ::ExpandEnvironmentStringsW(value, expanded, MAX_PATH);
  return length > 0 && length <= MAX_PATH ? std::wstring(expanded) : std::wstring();
}

const wchar_t kCurrentVersionKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const wchar_t kSystemEnvironmentKey[] =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// The program files folders of both views, named by the machine's registry
// and the shell, never by the environment (which the user can set).
std::vector<std::wstring> ProgramFilesFolders() {
  std::vector<std::wstring> folders;
  AddCanonical(&folders, ShellFolder(CSIDL_PROGRAM_FILES));
  AddCanonical(&folders, ShellFolder(CSIDL_PROGRAM_FILESX86));
  AddCanonical(&folders, MachineValue(kCurrentVersionKey, L"ProgramFilesDir", 0));
  AddCanonical(&folders, MachineValue(kCurrentVersionKey, L"ProgramFilesDir", KEY_WOW64_64KEY));
  AddCanonical(&folders, MachineValue(kCurrentVersionKey, L"ProgramW6432Dir", KEY_WOW64_64KEY));
  return folders;
}

// The final path of the open file |handle| names an entry directly in
// |folder|.
bool IsDirectChild(HANDLE handle, const VerifiedFolder& folder) {
  std::wstring path = FinalPathOf(handle);
  size_t separator = path.rfind(L'\\');
  return separator != std::wstring::npos &&
         SameFinalPath(path.substr(0, separator), folder.path);
}

// |folder| holds the launcher (a file of its own, not a link) or the running
// executable directly.
bool HoldsProductProgram(const VerifiedFolder& folder) {
  LONG status = 0;
  FileHandle launcher = OpenInFolder(folder.handle.get(), kLauncherFileName, EntryKind::kAny, &status);
  FileIdentity identity;
  if (launcher.is_valid() && QueryIdentity(launcher.get(), &identity) &&
      !(identity.attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
      IsDirectChild(launcher.get(), folder))
    return true;
  std::wstring running = RunningExecutablePath();
  if (running.empty())
    return false;
  HANDLE exe = ::CreateFileW(ToWin32LongPath(running).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  FileHandle exe_handle(exe == INVALID_HANDLE_VALUE ? nullptr : exe);
  return exe_handle.is_valid() && IsDirectChild(exe_handle.get(), folder);
}

// What tells two open folders apart whatever path reached them: the volume's
// serial number and the file number on it. (On ReFS the file number is 128
// bits, of which this holds the low 64; two folders that differ only above
// them would compare equal, which no real pair of folders does.)
struct ObjectKey {
  DWORD volume_serial = 0;
  ULONGLONG file_number = 0;
  bool operator==(const ObjectKey& other) const {
    return volume_serial == other.volume_serial && file_number == other.file_number;
  }
};

bool QueryObjectKey(HANDLE handle, ObjectKey* key) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!::GetFileInformationByHandle(handle, &info))
    return false;
  key->volume_serial = info.dwVolumeSerialNumber;
  key->file_number = (static_cast<ULONGLONG>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// The key of the folder |program_folder| when it opens and passes the folder
// check (no link along the way). The handle is closed again at once: the
// install folder is opened for removal afterwards, which a second open
// without delete sharing would keep from deleting it.
bool ProgramFolderKey(const std::wstring& program_folder, ObjectKey* key) {
  VerifiedFolder folder;
  return OpenVerifiedFolder(program_folder, false, &folder) == FolderCheck::kVerified &&
         QueryObjectKey(folder.handle.get(), key);
}

InstallFolderVerdict VerdictOfCheck(FolderCheck check) {
  switch (check) {
    case FolderCheck::kVerified:
      return InstallFolderVerdict::kAccepted;
    case FolderCheck::kMissing:
      return InstallFolderVerdict::kMissing;
    case FolderCheck::kNotLocalPath:
      return InstallFolderVerdict::kDeviceOrShare;
    case FolderCheck::kThroughLink:
      return InstallFolderVerdict::kThroughLink;
    case FolderCheck::kNotAFolder:
    case FolderCheck::kUnreadable:
      break;
  }
  return InstallFolderVerdict::kUnreadable;
}

// The text and object checks shared by the install folder and the user-data
// folder; the product-program test is the install folder's alone.
InstallFolderVerdict OpenProductFolder(const std::wstring& text, VerifiedFolder* folder) {
  if (text.empty())
    return InstallFolderVerdict::kEmpty;
  const ProtectedFolders protected_folders = LookUpProtectedFolders();
  if (!IsLocalDrivePath(text)) {
    InstallFolderVerdict verdict = ClassifyInstallFolder(text, protected_folders);
    return verdict == InstallFolderVerdict::kAccepted ? InstallFolderVerdict::kRelative : verdict;
  }
  const std::wstring canonical = FullLongPath(text);
  InstallFolderVerdict verdict = ClassifyInstallFolder(canonical, protected_folders);
  if (verdict != InstallFolderVerdict::kAccepted)
    return verdict;
  VerifiedFolder opened;
  verdict = VerdictOfCheck(OpenVerifiedFolder(canonical, true, &opened));
  if (verdict != InstallFolderVerdict::kAccepted)
    return verdict;
  // What the system says the folder is must pass as well as its text did.
  verdict = ClassifyInstallFolder(opened.path, protected_folders);
  if (verdict == InstallFolderVerdict::kAccepted)
    *folder = std::move(opened);
  return verdict;
}

}  // namespace

InstallFolderVerdict ClassifyInstallFolder(const std::wstring& path,
                                           const ProtectedFolders& folders) {
  if (path.empty())
    return InstallFolderVerdict::kEmpty;
  if (IsDeviceOrShareForm(path))
    return InstallFolderVerdict::kDeviceOrShare;
  std::wstring plain = StripDevicePrefix(path);
  size_t root_length = DriveRootLength(plain);
  if (root_length == 0)
    return InstallFolderVerdict::kRelative;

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

  std::wstring key = PathComparisonKey(plain);
  if (!folders.windows.empty() && IsSameOrInsideFolder(key, folders.windows))
    return InstallFolderVerdict::kWindowsFolder;
  for (const std::wstring& root : folders.profile_roots) {
    if (root.empty())
      continue;
    std::wstring root_key = PathComparisonKey(root);
    if (key == root_key || ParentKey(key) == root_key)
      return InstallFolderVerdict::kUserProfile;
  }
  for (const std::wstring& folder : folders.exact) {
    if (!folder.empty() && key == PathComparisonKey(folder))
      return InstallFolderVerdict::kProtected;
  }
  return InstallFolderVerdict::kAccepted;
}

ProtectedFolders LookUpProtectedFolders() {
  ProtectedFolders folders;
  wchar_t windows[MAX_PATH] = {};
  UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  if (length > 0 && length < MAX_PATH)
    folders.windows = FullLongPath(windows);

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
  static const KNOWNFOLDERID* const kKnownFolders[] = {
      &FOLDERID_Downloads,       &FOLDERID_Public,         &FOLDERID_PublicDownloads,
      &FOLDERID_PublicMusic,     &FOLDERID_PublicPictures, &FOLDERID_PublicVideos,
      &FOLDERID_PublicDesktop,   &FOLDERID_PublicDocuments,
  };
  for (const KNOWNFOLDERID* id : kKnownFolders)
    AddCanonical(&folders.exact, KnownFolder(*id));
  // The per-user folders above come from the user's own registry and can be
  // changed by the user; what they protect is the user's anyway. The machine's
  // folders come from the machine's registry.
  for (const std::wstring& program_files : ProgramFilesFolders())
    folders.exact.push_back(program_files);
  AddCanonical(&folders.exact, EnvironmentValue(L"ProgramW6432"));
  AddCanonical(&folders.exact, EnvironmentValue(L"ProgramFiles"));
  // Temporary folders: the user's, and the system's (usually inside the
  // Windows folder, but it can be set elsewhere).
  wchar_t temp[MAX_PATH + 1] = {};
  DWORD temp_length = ::GetTempPathW(MAX_PATH + 1, temp);
  if (temp_length > 0 && temp_length <= MAX_PATH)
    AddCanonical(&folders.exact, temp);
  AddCanonical(&folders.exact, MachineValue(kSystemEnvironmentKey, L"TEMP", 0));
  AddCanonical(&folders.exact, MachineValue(kSystemEnvironmentKey, L"TMP", 0));
  return folders;
}

InstallFolderVerdict CheckInstallFolder(const std::wstring& install_folder,
                                        const std::wstring& program_folder,
                                        VerifiedFolder* folder) {
  // The settings file is the user's: what it names is removed only when it
  // is the folder the uninstaller itself was installed in. Asked first, while
  // no handle of the install folder is open.
  ObjectKey program_key;
  const bool program_known = ProgramFolderKey(program_folder, &program_key);
  VerifiedFolder opened;
  InstallFolderVerdict verdict = OpenProductFolder(install_folder, &opened);
  // Nothing to remove only when the uninstaller's own folder is gone too: a
  // missing folder is not the one it runs from.
  if (verdict == InstallFolderVerdict::kMissing && program_known)
    return InstallFolderVerdict::kNotProgramFolder;
  if (verdict != InstallFolderVerdict::kAccepted)
    return verdict;
  if (!HoldsProductProgram(opened))
    return InstallFolderVerdict::kNotProductFolder;
  ObjectKey install_key;
  if (!program_known || !QueryObjectKey(opened.handle.get(), &install_key) ||
      !(install_key == program_key))
    return InstallFolderVerdict::kNotProgramFolder;
  *folder = std::move(opened);
  return InstallFolderVerdict::kAccepted;
}

InstallFolderVerdict CheckInstallFolder(const std::wstring& install_folder,
                                        VerifiedFolder* folder) {
  return CheckInstallFolder(install_folder, GetModuleFolder(), folder);
}

bool IsUnderProgramFiles(const std::wstring& path) {
  for (const std::wstring& folder : ProgramFilesFolders()) {
    // Compared with the folder's own final path, which is how |path| is
    // spelled.
    FileHandle opened = OpenFolderPath(folder, false);
    std::wstring final_path = opened.is_valid() ? FinalPathOf(opened.get()) : std::wstring();
    if (!final_path.empty() && IsSameOrInsideFolder(path, final_path) &&
        !IsSameOrInsideFolder(final_path, path))
      return true;
  }
  return false;
}

InstallFolderVerdict RemoveInstallFolder(const std::wstring& install_folder,
                                         RemovalOutcome* outcome) {
  return RemoveInstallFolder(install_folder, GetModuleFolder(), outcome);
}

InstallFolderVerdict RemoveInstallFolder(const std::wstring& install_folder,
                                         const std::wstring& program_folder,
                                         RemovalOutcome* outcome) {
  VerifiedFolder folder;
  InstallFolderVerdict verdict = CheckInstallFolder(install_folder, program_folder, &folder);
  if (verdict != InstallFolderVerdict::kAccepted)
    return verdict;
  RemovalOptions options;
  options.restart_allowed = IsUnderProgramFiles(folder.path);
  RemoveVerifiedFolderTree(&folder, options, outcome);
  return verdict;
}

void RemoveUserData(const SettingsStore& settings, RemovalOutcome* outcome) {
  RemoveUserData(settings, TokenUserProfileFolder(), outcome);
}

void RemoveUserData(const SettingsStore& settings, const std::wstring& profile,
                    RemovalOutcome* outcome) {
  std::wstring flag = settings.Get(kSettingDeleteUserDat);
  if (flag.empty() || !IsSettingFlagSet(flag))
    return;
  std::wstring path = settings.Get(kSettingUserDataPath);
  if (path.empty())
    return;
  VerifiedFolder folder;
  InstallFolderVerdict verdict = OpenProductFolder(path, &folder);
  if (verdict == InstallFolderVerdict::kMissing)
    return;
  if (verdict != InstallFolderVerdict::kAccepted) {
    outcome->AddLeft(path, std::wstring(L"the user-data folder is not removed: ") +
                               DescribeGuardVerdict(verdict));
    return;
  }
  // "Local AppData" is the user's own registry value and may lead into
  // another user's profile: only the profile the machine records for this
  // user holds data of this user's to remove.
  if (!LiesInUserProfile(folder.path, profile)) {
    outcome->AddLeft(path, L"the user-data folder is not removed: it is not inside the profile "
                           L"of the user running the uninstall");
    return;
  }
  // The tree is the user's: nothing in it is registered for the restart.
  RemovalOptions options;
  options.restart_allowed = false;
  RemoveVerifiedFolderTree(&folder, options, outcome);
}

const wchar_t* DescribeGuardVerdict(InstallFolderVerdict verdict) {
  switch (verdict) {
    case InstallFolderVerdict::kAccepted:
      return L"accepted";
    case InstallFolderVerdict::kEmpty:
      return L"no folder is set";
    case InstallFolderVerdict::kRelative:
      return L"not a full folder path";
    case InstallFolderVerdict::kRoot:
      return L"a drive root";
    case InstallFolderVerdict::kWindowsFolder:
      return L"the Windows folder or inside it";
    case InstallFolderVerdict::kUserProfile:
      return L"the users folder or a user profile";
    case InstallFolderVerdict::kProtected:
      return L"a system or user folder";
    case InstallFolderVerdict::kDeviceOrShare:
      return L"a device, volume or network share path";
    case InstallFolderVerdict::kThroughLink:
      return L"it is reached through a junction or symbolic link, or is one";
    case InstallFolderVerdict::kNotProductFolder:
      return L"it holds neither Pomerix.exe nor the running uninstaller";
    case InstallFolderVerdict::kNotProgramFolder:
      return L"it is not the folder the running uninstaller is installed in";
    case InstallFolderVerdict::kMissing:
      return L"it does not exist";
    case InstallFolderVerdict::kUnreadable:
      return L"it cannot be opened and checked";
  }
  return L"refused";
}
