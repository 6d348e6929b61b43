// Removing the product's shortcuts and program-menu folders, and
// unregistering its COM plug-in files.
#ifndef TRELLUNE_ENGINE_SHORTCUT_REMOVAL_H_
#define TRELLUNE_ENGINE_SHORTCUT_REMOVAL_H_

#include <windows.h>

#include <string>
#include <vector>

class RemovalOutcome;

// The name every shortcut ("<name>.lnk") and program-menu folder of the
// product carries.
extern const wchar_t kProductDisplayName[];  // "Velarind"

// Finds the product's shortcuts by name only, in every place the product puts
// them, for the current user and for all users.
class ShortcutRemover {
 public:
  explicit ShortcutRemover(std::wstring display_name);

  // Cleans, in this order: the program-menu folder "<name>" with its whole
  // content in the user's and in all users' program menu; the shortcut
  // "<name>.lnk" on the user's and all users' desktop, in the user's start
  // menu, directly in all users' program menu and in the user's quick launch
  // folder. A place whose shell folder cannot be looked up is skipped. The
  // per-user places come from the user's own registry, so every place must
  // pass the folder check of the removal (no link along the way, a local
  // drive) before anything in it is touched; nothing is registered for the
  // restart. What is left is recorded in |outcome| with its reason.
  void RemoveAll(RemovalOutcome* outcome) const;

 private:
  void RemoveProgramMenuFolder(int csidl, RemovalOutcome* outcome) const;
  void RemoveShortcut(int csidl, const wchar_t* sub_path, RemovalOutcome* outcome) const;

  std::wstring display_name_;
};

// Runs ShortcutRemover for the product's display name. Always returns true.
bool RemoveShortcuts(RemovalOutcome* outcome);

// Unregisters each of the product's plug-in files that exists in
// |install_folder| (ending in "\") with the system's regsvr32. The product
// ships no plug-ins, so this does nothing but is kept for when it does.
// Always returns true.
bool UnregisterPlugins(const std::wstring& install_folder);

// Unregisters the plug-ins |names| (relative to the install folder) that
// exist, with the regsvr32 of |system_folder|. The install folder comes from
// the user's settings file, and regsvr32 runs elevated and loads what it is
// given: |install_folder| must pass CheckInstallFolder against
// |program_folder| (the folder the uninstaller runs from), each path is built
// from its verified final path, and a name that would leave it (a full path,
// a drive, "..") is skipped. Nothing is checked when |names| is empty.
void UnregisterPluginFiles(const std::wstring& system_folder, const std::wstring& install_folder,
                           const std::wstring& program_folder,
                           const std::vector<std::wstring>& names);

// True when |name| is a relative path that stays inside the folder it is
// joined to: no drive, no leading separator, no "." or ".." component, no
// stream (":"). Pure.
bool IsPluginNameInsideFolder(const std::wstring& name);

// Starts "regsvr32.exe" of the system folder hidden, silently unregistering
// |plugin_path|, and does not wait for it. Returns the LaunchProcess result,
// or ERROR_FILE_NOT_FOUND when the system folder has no regsvr32 (then
// nothing is started).
DWORD UnregisterPlugin(const std::wstring& plugin_path);

// UnregisterPlugin with the regsvr32 of |system_folder| instead of the
// system's own (tests put a recording stand-in there). regsvr32 is started by
// its full path, with |system_folder| as its current folder, so that neither
// the caller's folder nor the search path decides what it loads.
DWORD UnregisterPluginWith(const std::wstring& system_folder, const std::wstring& plugin_path);

// The arguments regsvr32 gets: "/s /u " and |plugin_path| in double quotes.
std::wstring BuildUnregisterArguments(const std::wstring& plugin_path);

#endif  // TRELLUNE_ENGINE_SHORTCUT_REMOVAL_H_
