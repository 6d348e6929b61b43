/*
 * Runs RemoveRegistryKeys against the real machine and user hives. It creates and removes the
 * product's two "Velarind" keys around each call. Registry paths are case-insensitive, so these
 * spellings reach the same keys as the code's own. Writing under HKEY_LOCAL_MACHINE needs the
 * rights the elevated uninstaller has.
 */
#include "engine/registry_cleanup.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

const wchar_t kMachineKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velarind";
const wchar_t kUserKey[] = L"Software\\Microsoft\\Velarind";

bool KeyExists(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  ::RegCloseKey(key);
  return true;
}

// A "DisplayName" value is written so the key is not empty. A key with values but no subkeys must
// still be deleted.
void CreateKey(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, ::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr))
      << path;
  const wchar_t value[] = L"Velarind";
  ::RegSetValueExW(key, L"DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   sizeof(value));
  ::RegCloseKey(key);
}

// RegDeleteTreeW clears the subkeys and values, and RegDeleteKeyW then removes the key if it is
// still there. Errors from either are ignored, so a missing key is fine.
void DeleteKeyTree(HKEY root, const std::wstring& path) {
  ::RegDeleteTreeW(root, path.c_str());
  ::RegDeleteKeyW(root, path.c_str());
}

// In both roots a product key without subkeys goes; one with a subkey stays
// whole; a missing key changes nothing.
TEST(RegistryCleanupTest, DeletesProductKeysWithoutSubkeysInBothRoots) {
  struct Case {
    HKEY root;
    const wchar_t* key;
    bool with_subkey;
  } cases[] = {
      {HKEY_LOCAL_MACHINE, kMachineKey, false},
      {HKEY_LOCAL_MACHINE, kMachineKey, true},
      {HKEY_CURRENT_USER, kUserKey, false},
      {HKEY_CURRENT_USER, kUserKey, true},
  };
  for (const Case& c : cases) {
    // Both keys are cleared first, so each case sees only the key it creates.
    DeleteKeyTree(HKEY_LOCAL_MACHINE, kMachineKey);
    DeleteKeyTree(HKEY_CURRENT_USER, kUserKey);
    const std::wstring subkey = std::wstring(c.key) + L"\\Components";
    CreateKey(c.root, c.key);
    if (c.with_subkey)
      CreateKey(c.root, subkey);

    EXPECT_TRUE(RemoveRegistryKeys(UninstallEntry::kRemove));

    // The key and its "Components" subkey both stay exactly when the subkey existed, since a key
    // with subkeys is not deleted.
    EXPECT_EQ(c.with_subkey, KeyExists(c.root, c.key)) << c.key << " " << c.with_subkey;
    EXPECT_EQ(c.with_subkey, KeyExists(c.root, subkey)) << c.key << " " << c.with_subkey;
  }
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kMachineKey);
  DeleteKeyTree(HKEY_CURRENT_USER, kUserKey);
  // Neither key present: nothing to do, nothing else disturbed.
  EXPECT_TRUE(RemoveRegistryKeys(UninstallEntry::kRemove));
  // The parents must survive, because only the product key under each is deleted.
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Microsoft"));
  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE,
                        L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
}

// When the product stays, its uninstall entry stays with it; the per-user key
// goes as always.
TEST(RegistryCleanupTest, KeepsTheUninstallEntryWhenAskedTo) {
  CreateKey(HKEY_LOCAL_MACHINE, kMachineKey);
  CreateKey(HKEY_CURRENT_USER, kUserKey);

  EXPECT_TRUE(RemoveRegistryKeys(UninstallEntry::kKeep));

  EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kMachineKey));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kUserKey));
  // Only the machine key is left to clean up: the call already removed the user key.
  DeleteKeyTree(HKEY_LOCAL_MACHINE, kMachineKey);
}

}  // namespace
