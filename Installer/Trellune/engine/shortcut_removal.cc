#include "engine/shortcut_removal.h"

#include <shlobj.h>

#include <utility>

#include "engine/file_removal.h"
#include "engine/install_folder_guard.h"
#include "engine/process_launch.h"
#include "engine/settings_store.h"
#include "engine/verified_folder.h"
#include "engine/util/path_text.h"

const wchar_t kProductDisplayName[] = L"Velarind";

namespace {

const wchar_t kShortcutExtension[] = L".lnk";
const wchar_t kQuickLaunchSubPath[] = L"\\Microsoft\\Internet Explorer\\Quick Launch";
const wchar_t kUnregisterProgram[] = L"regsvr32.exe";

// The product's plug-in files, relative to the install folder. It has none.
const std::vector<std::wstring>& ProductPluginNames() {
  static const std::vector<std::wstring> names;
  return names;
}

// The shell folder |csidl| without creating it; empty when the look-up fails.
std::wstring LookUpShellFolder(int csidl) {
  wchar_t folder[MAX_PATH] = {};
  if (!::SHGetSpecialFolderPathW(nullptr, folder, csidl, FALSE))
    return std::wstring();
  return folder;
}

bool FileExists(const std::wstring& path) {
  return ::GetFileAttributesW(ToWin32LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

ShortcutRemover::ShortcutRemover(std::wstring display_name)
    : display_name_(std::move(display_name)) {}

void ShortcutRemover::RemoveAll(RemovalOutcome* outcome) const {
  RemoveProgramMenuFolder(CSIDL_PROGRAMS, outcome);
  RemoveProgramMenuFolder(CSIDL_COMMON_PROGRAMS, outcome);
  RemoveShortcut(CSIDL_DESKTOPDIRECTORY, nullptr, outcome);
  RemoveShortcut(CSIDL_COMMON_DESKTOPDIRECTORY, nullptr, outcome);
  RemoveShortcut(CSIDL_STARTMENU, nullptr, outcome);
  // A shortcut directly in the common program menu is the product's; one
  // directly in the user's program menu is left alone.
  RemoveShortcut(CSIDL_COMMON_PROGRAMS, nullptr, outcome);
  RemoveShortcut(CSIDL_APPDATA, kQuickLaunchSubPath, outcome);
}

void ShortcutRemover::RemoveProgramMenuFolder(int csidl, RemovalOutcome* outcome) const {
  std::wstring menu = LookUpShellFolder(csidl);
  if (menu.empty())
    return;
  // The folder's whole path is checked when it is opened, the place
  // included; a missing folder is nothing to do.
  RemoveFolderTree(menu + L"\\" + display_name_, RemovalOptions(), outcome);
}

void ShortcutRemover::RemoveShortcut(int csidl, const wchar_t* sub_path,
                                     RemovalOutcome* outcome) const {
  std::wstring folder = LookUpShellFolder(csidl);
  if (folder.empty())
    return;
  if (sub_path)
    folder += sub_path;  // Built whole, whatever its length.
  DeleteFileOrSchedule(folder + L"\\" + display_name_ + kShortcutExtension, RemovalOptions(),
                       outcome);
}

bool RemoveShortcuts(RemovalOutcome* outcome) {
  ShortcutRemover(kProductDisplayName).RemoveAll(outcome);
  return true;
}

bool UnregisterPlugins(const std::wstring& install_folder) {
  UnregisterPluginFiles(LookUpShellFolder(CSIDL_SYSTEM), install_folder, GetModuleFolder(),
                        ProductPluginNames());
  return true;
}

void UnregisterPluginFiles(const std::wstring& system_folder, const std::wstring& install_folder,
                           const std::wstring& program_folder,
                           const std::vector<std::wstring>& names) {
  if (names.empty())
    return;
  VerifiedFolder folder;
  if (CheckInstallFolder(install_folder, program_folder, &folder) != InstallFolderVerdict::kAccepted)
    return;
  for (const std::wstring& name : names) {
    if (!IsPluginNameInsideFolder(name))
      continue;
    const std::wstring path = JoinPath(folder.path + L"\\", name);
    if (FileExists(path))
      UnregisterPluginWith(system_folder, path);
  }
}

bool IsPluginNameInsideFolder(const std::wstring& name) {
  if (name.empty() || name.find(L':') != std::wstring::npos || name[0] == L'\\' ||
      name[0] == L'/')
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of(L"\\/", start);
    if (end == std::wstring::npos)
      end = name.size();
    const std::wstring component = name.substr(start, end - start);
    if (component.empty() || component == L"." || component == L"..")
      return false;
    start = end + 1;
  }
  return true;
}

DWORD UnregisterPlugin(const std::wstring& plugin_path) {
  return UnregisterPluginWith(LookUpShellFolder(CSIDL_SYSTEM), plugin_path);
}

DWORD UnregisterPluginWith(const std::wstring& system_folder, const std::wstring& plugin_path) {
  if (system_folder.empty())
    return ERROR_FILE_NOT_FOUND;  // No system folder, no regsvr32.
  std::wstring program = system_folder;
  if (program.back() != L'\\')
    program.push_back(L'\\');
  program += kUnregisterProgram;
  if (!FileExists(program))
    return ERROR_FILE_NOT_FOUND;
  // Hidden, and "/s" keeps regsvr32 from showing its own result box; nobody
  // waits for it or reads its exit code.
  return LaunchProcess(program, BuildUnregisterArguments(plugin_path).c_str(), false,
                       system_folder.c_str());
}

std::wstring BuildUnregisterArguments(const std::wstring& plugin_path) {
  return L"/s /u \"" + plugin_path + L"\"";
}
