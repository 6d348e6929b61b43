// The process-wide install settings: where the product is installed, where the
// user's data lives, whether to remove it, and the channel identity. Filled on
// the UI thread at start-up, written once more by the wizard before the worker
// starts, afterwards only read.
#ifndef TRELLUNE_ENGINE_SETTINGS_STORE_H_
#define TRELLUNE_ENGINE_SETTINGS_STORE_H_

#include <map>
#include <string>

// Keys of the store.
extern const wchar_t kSettingInstallPath[];       // "InstallPath"
extern const wchar_t kSettingUserDataPath[];      // "UserDataPath"
extern const wchar_t kSettingUserDataFilePath[];  // "UserDataFilePath"
extern const wchar_t kSettingDeleteUserDat[];     // "DeleteUserDat"
extern const wchar_t kSettingQid[];               // "Qid"

// The default channel identity, in clear text.
extern const char kDefaultChannel[];  // "pggf"

class SettingsStore {
 public:
  // The process-wide store, created on the first call from any thread and
  // alive until process exit.
  static SettingsStore& Instance();

  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // A copy of the value under |key| (case-sensitive), or empty when absent.
  // Never inserts.
  std::wstring Get(const std::wstring& key) const;
  // Inserts |key| or replaces its value.
  void Set(const std::wstring& key, const std::wstring& value);
  // Stores the decimal text of |value|.
  void SetInt(const std::wstring& key, int value);
  // True when |key| has been set.
  bool Contains(const std::wstring& key) const;

  // Writes the built-in defaults: "DeleteUserDat" 0, "Qid" "pggf" in clear
  // (the identity loader replaces it), "InstallPath" = program files folder
  // joined with "Pomerix", "UserDataPath" = local application data folder
  // joined with "PomerixUser", "UserDataFilePath" = that joined with
  // "PomerixUser.ini". The two folders are created when missing (the user-data
  // folder only inside a local application data folder that passes the
  // folder check, never through a link, and only inside the profile the
  // system records for the user running the uninstall); failures are
  // ignored.
  void LoadDefaults();

  // Empties the store (for tests that start from a clean state).
  void Clear();

 private:
  std::map<std::wstring, std::wstring> values_;
};

// True when the setting text |value| reads as a non-zero integer the way the C
// library reads one: leading blanks, an optional sign, digits; text without
// leading digits is 0. How "DeleteUserDat" is read.
bool IsSettingFlagSet(const std::wstring& value);

// Joins two path pieces the one way every joined path of the uninstaller is
// built: "/" in |right| become "\"; one "\" goes between them when |left| is
// non-empty and does not end in ":", "/" or "\" and |right| is non-empty and
// does not begin with "/" or "\". An empty |right| returns |left| unchanged.
std::wstring JoinPath(const std::wstring& left, const std::wstring& right);

#endif  // TRELLUNE_ENGINE_SETTINGS_STORE_H_
