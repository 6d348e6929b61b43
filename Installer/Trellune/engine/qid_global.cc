#include "engine/qid_global.h"

#include <windows.h>
#include <shlwapi.h>

#include "engine/settings_store.h"
#include "report/payload_crypto.h"

namespace {
const wchar_t kGlobalsSection[] = L"Globals";
const wchar_t kInstallPathKey[] = L"InstallPath";
const wchar_t kSpreaderKey[] = L"Spreader";

std::wstring ReadGlobalsValue(const std::wstring& file, const wchar_t* key) {
  // An empty name would make the profile API read the system's own win.ini.
  if (file.empty())
    return std::wstring();
  wchar_t value[MAX_PATH] = {};
  GetPrivateProfileStringW(kGlobalsSection, key, L"", value, MAX_PATH, file.c_str());
  return value;
}

std::wstring AnsiToWide(const std::string& text) {
  if (text.empty())
    return std::wstring();
  int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                   nullptr, 0);
  if (length <= 0)
    return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}
}  // namespace

CQidGlobal::CQidGlobal() = default;
CQidGlobal::~CQidGlobal() = default;

void CQidGlobal::Load() {
  LoadInto(SettingsStore::Instance());
}

void CQidGlobal::LoadInto(SettingsStore& store) {
  const std::wstring file = store.Get(kSettingUserDataFilePath);

  // A path from the file that no longer exists would send the removal to
  // nowhere; the default then stays.
  const std::wstring install_path = ReadGlobalsValue(file, kInstallPathKey);
  if (!install_path.empty() && PathFileExistsW(install_path.c_str()))
    store.Set(kSettingInstallPath, install_path);

  // "Spreader" is kept enciphered in the file and is passed on as it stands;
  // the report deciphers it.
  std::wstring channel;
  if (!file.empty() && PathFileExistsW(file.c_str()))
    channel = ReadGlobalsValue(file, kSpreaderKey);
  store.Set(kSettingQid, channel.empty() ? DefaultChannel() : channel);
}

std::wstring CQidGlobal::DefaultChannel() {
  return AnsiToWide(EncryptChannel(kDefaultChannel));
}
