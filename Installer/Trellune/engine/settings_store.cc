#include "engine/settings_store.h"

#include <windows.h>
#include <shlwapi.h>
#include <wchar.h>

#include "engine/shell_folders.h"
#include "engine/user_profile.h"
#include "engine/util/decimal_text.h"
#include "engine/verified_folder.h"

const wchar_t kSettingInstallPath[] = L"InstallPath";
const wchar_t kSettingUserDataPath[] = L"UserDataPath";
const wchar_t kSettingUserDataFilePath[] = L"UserDataFilePath";
const wchar_t kSettingDeleteUserDat[] = L"DeleteUserDat";
const wchar_t kSettingQid[] = L"Qid";
const char kDefaultChannel[] = "pggf";

namespace {
const wchar_t kInstallFolderName[] = L"Pomerix";
const wchar_t kUserDataFolderName[] = L"PomerixUser";
const wchar_t kUserDataFileName[] = L"PomerixUser.ini";

// A default folder must exist before the product's files can be looked for in
// it; whether creating it worked is of no further interest.
void EnsureFolder(const std::wstring& path) {
  if (!PathFileExistsW(path.c_str()))
    CreateDirectoryTree(path);
}

// The user-data folder is named by the user's own registry, and the uninstaller
// runs elevated: it is only ever made as one new folder inside a local
// application data folder that passes the folder check (no link on the way),
// never through a link of that name, and only inside the profile that the
// machine records for the user running the uninstall (the registry value may
// name another user's profile).
void EnsureUserDataFolder(const std::wstring& local_app_data, const wchar_t* name) {
  // Usually there already: then the profile (and the library that names it,
  // bound at its first call) is not asked for before the wizard's first frame.
  if (PathFileExistsW(JoinPath(local_app_data, name).c_str()))
    return;
  VerifiedFolder parent;
  if (OpenVerifiedFolder(local_app_data, false, &parent) == FolderCheck::kVerified &&
      LiesInUserProfile(JoinPath(parent.path, name), TokenUserProfileFolder()))
    CreateFolderInFolder(parent.handle.get(), name);
}
}  // namespace

SettingsStore& SettingsStore::Instance() {
  // Function-local static: created once even when first used from two threads.
  static SettingsStore store;
  return store;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

std::wstring SettingsStore::Get(const std::wstring& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? std::wstring() : it->second;
}

void SettingsStore::Set(const std::wstring& key, const std::wstring& value) {
  values_[key] = value;
}

void SettingsStore::SetInt(const std::wstring& key, int value) {
  Set(key, DecimalText(value));
}

bool SettingsStore::Contains(const std::wstring& key) const {
  return values_.count(key) != 0;
}

void SettingsStore::LoadDefaults() {
  SetInt(kSettingDeleteUserDat, 0);
  Set(kSettingQid, L"pggf");

  const std::wstring install_path = JoinPath(GetProgramFilesFolder(), kInstallFolderName);
  EnsureFolder(install_path);
  Set(kSettingInstallPath, install_path);

  const std::wstring local_app_data = GetLocalAppDataFolder();
  const std::wstring user_data_path = JoinPath(local_app_data, kUserDataFolderName);
  if (!local_app_data.empty())
    EnsureUserDataFolder(local_app_data, kUserDataFolderName);
  Set(kSettingUserDataPath, user_data_path);

  Set(kSettingUserDataFilePath, JoinPath(user_data_path, kUserDataFileName));
}

void SettingsStore::Clear() {
  values_.clear();
}

bool IsSettingFlagSet(const std::wstring& value) {
  // wcstol reads exactly the C conversion; overflow still reads as non-zero.
  return wcstol(value.c_str(), nullptr, 10) != 0;
}

std::wstring JoinPath(const std::wstring& left, const std::wstring& right) {
  if (right.empty())
    return left;
  std::wstring tail = right;
  for (wchar_t& c : tail) {
    if (c == L'/')
      c = L'\\';
  }
  std::wstring joined = left;
  const bool left_ends_in_separator =
      !left.empty() && (left.back() == L':' || left.back() == L'/' || left.back() == L'\\');
  // |tail| has no "/" any more; a leading "\" comes from either form.
  if (!left.empty() && !left_ends_in_separator && tail.front() != L'\\')
    joined += L'\\';
  joined += tail;
  return joined;
}
