#ifndef LAUNCHER_MAIN_LOADER_H_
#define LAUNCHER_MAIN_LOADER_H_

#include <windows.h>

#include <string>

// Finds the product's main library "Framework.dll", loads it and hands it the
// process: the library's entry export runs the whole application.
//
// Where the library comes from, first match wins:
//  1. beside the launcher executable;
//  2. the version folder <exe folder>\<version>\ named by, in order, the
//     "recover-version" switch, the "RECOVER_VERSION" environment variable or
//     the installed version recorded in the registry ("pv", or "opv" while an
//     update is staged).
// Failures are written to debug.log; nothing is ever shown to the user.
class MainDllLoader {
 public:
  MainDllLoader();
  // The library stays loaded: it is never freed, the process ends with it.
  virtual ~MainDllLoader();
  MainDllLoader(const MainDllLoader&) = delete;
  MainDllLoader& operator=(const MainDllLoader&) = delete;

  // Loads the main library, publishes the version used in "RECOVER_VERSION"
  // (empty when the library was beside the executable), and calls its entry
  // export with |instance|; returns when the entry does. Result: 2 when no
  // library could be loaded, 1 when it has no entry export, otherwise what
  // AfterEntry makes of the entry's result.
  int LaunchMainLibrary(HINSTANCE instance);

  // Calls the library's relaunch export, which lets the product restart itself
  // after an update. Logs an error when there is no library or no export.
  void CallRelaunchExport();

 protected:
  // Runs after the library is loaded and the environment published, before
  // the entry is looked up. |library_path| is the full path of the file that
  // was loaded. Does nothing by default.
  virtual void BeforeEntry(const std::wstring& library_path);

  // Gets the entry's result; what it returns becomes LaunchMainLibrary's
  // result. Returns |entry_result| unchanged by default.
  virtual int AfterEntry(int entry_result, const std::wstring& library_path);

  // The registry key, under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE, that
  // holds the installed version values. Empty means the root key itself.
  virtual std::wstring VersionKeyPath() = 0;

 private:
  // Loads the library as described above. On success returns its handle and
  // fills |version| (empty when found beside the executable) and
  // |library_path| (the file loaded); leaves the current directory at the
  // library's folder. Returns null after logging why.
  HMODULE LoadMainLibrary(std::wstring* version, std::wstring* library_path);

  // The installed version from the registry, or empty when there is none.
  std::wstring ReadInstalledVersion(const std::wstring& exe_folder);

  HMODULE library_ = nullptr;
};

// The loader of the recovery product: its version values live directly in
// the root key.
class RecoverDllLoader : public MainDllLoader {
 protected:
  std::wstring VersionKeyPath() override;
};

namespace main_loader {

// True when |version| is a version number: one or more pieces separated by
// ".", each (after trimming white space) the canonical decimal form of a
// number from 0 to 65535 (digits only, no sign, no leading zero). Only ASCII
// text can be a version. Such a text never holds a path separator or "..",
// so it can name a folder inside the installation.
bool IsValidVersion(const std::wstring& version);

// The full path of the main library in the version folder:
// <exe_folder>\<version>\Framework.dll.
std::wstring VersionedLibraryFile(const std::wstring& exe_folder, const std::wstring& version);

}  // namespace main_loader

#endif  // LAUNCHER_MAIN_LOADER_H_
