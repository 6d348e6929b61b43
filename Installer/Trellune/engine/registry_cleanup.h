// Removing the product's two registry keys: its entry in the installed
// programs list and its per-user key, both named "Velarind".
#ifndef TRELLUNE_ENGINE_REGISTRY_CLEANUP_H_
#define TRELLUNE_ENGINE_REGISTRY_CLEANUP_H_

// Whether the product's entry in the installed programs list goes. It is kept
// when the install folder was refused: the product then stays, and the entry
// is the way to uninstall it again.
enum class UninstallEntry { kRemove, kKeep };

// Deletes "Velarind" under
//   HKEY_LOCAL_MACHINE "SoftWare\Microsoft\Windows\CurrentVersion\Uninstall"
//   (parent opened with KEY_ALL_ACCESS, deleted with RegDeleteKeyW) unless
//   |entry| is kKeep, then under
//   HKEY_CURRENT_USER "SOFTWARE\MICROSOFT\" (parent opened with KEY_READ,
//   deleted with RegDeleteKeyExW when the system has it, else RegDeleteKeyW).
// No registry view is named, so a 32-bit uninstaller reaches the 32-bit view
// of the machine key. A key that still has subkeys stays; a parent that cannot
// be opened skips its key. Always returns true.
bool RemoveRegistryKeys(UninstallEntry entry);

#endif  // TRELLUNE_ENGINE_REGISTRY_CLEANUP_H_
