// Loads the install path and the channel identity from the user settings file
// that the installed product keeps, over the defaults of the settings store.
#ifndef TRELLUNE_ENGINE_QID_GLOBAL_H_
#define TRELLUNE_ENGINE_QID_GLOBAL_H_

#include <string>

class SettingsStore;

class CQidGlobal {
 public:
  CQidGlobal();
  ~CQidGlobal();

  // Overlays the process-wide store (after SettingsStore::LoadDefaults) from
  // the file named by "UserDataFilePath", section "Globals":
  //  - "InstallPath" replaces the store's value when non-empty, shorter
  //    than MAX_PATH (read whole, never cut) and existing;
  //  - "Qid" becomes "Spreader" exactly as read when the file exists and the
  //    value is non-empty, else the enciphered default channel.
  // Never fails; a missing or unreadable file leaves the defaults.
  void Load();

  // Load() on a given store, for tests.
  static void LoadInto(SettingsStore& store);

  // The default channel "pggf" enciphered under the channel key pair, as a
  // wide text (ANSI code page); empty if enciphering failed.
  static std::wstring DefaultChannel();
};

#endif  // TRELLUNE_ENGINE_QID_GLOBAL_H_
