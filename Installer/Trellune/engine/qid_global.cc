#include "engine/qid_global.h"

#include <windows.h>
#include <shlwapi.h>

#include "engine/settings_store.h"
#include "engine/util/text_encoding.h"
#include "report/payload_crypto.h"

namespace {
const wchar_t kGlobalsSection[] = L"Globals";
const wchar_t kInstallPathKey[] = L"InstallPath";
const wchar_t kSpreaderKey[] = L"Spreader";

// The longest value read; the profile API itself reads no longer lines.
constexpr DWORD kLongestValue = 32767;

// The whole value, however long: a value cut to a buffer's size would be
// taken for another one.
std::wstring ReadGlobalsValue(const std::wstring& file, const wchar_t* key) {
  // An empty name would make the profile API read the system's own win.ini.
  if (file.empty())
    return std::wstring();
  std::wstring value;
  for (DWORD size = MAX_PATH;; size *= 2) {
    value.assign(size, L'\0');
    const DWORD length =
        GetPrivateProfileStringW(kGlobalsSection, key, L"", &value[0], size, file.c_str());
    // size - 1 characters: the value filled the buffer and may go on.
    if (length + 1 < size || size > kLongestValue) {
      value.resize(length);
      return value;
    }
  }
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
  // nowhere; the default then stays. So does a path of MAX_PATH characters or
  // more, which no installation writes and no removal step could walk.
  const std::wstring install_path = ReadGlobalsValue(file, kInstallPathKey);
  if (!install_path.empty() && install_path.size() < MAX_PATH &&
      PathFileExistsW(install_path.c_str()))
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
