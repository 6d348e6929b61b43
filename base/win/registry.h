#ifndef BASE_WIN_REGISTRY_H_
#define BASE_WIN_REGISTRY_H_

#include <windows.h>

#include <string>

namespace base {
namespace win {

// An open registry key, closed when the object goes. Results are Win32 error
// codes (ERROR_SUCCESS on success).
class RegistryKey {
 public:
  RegistryKey() = default;
  // Opens as Open does; check Valid() afterwards.
  RegistryKey(HKEY root, const wchar_t* subkey, REGSAM access);
  ~RegistryKey();
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens |subkey| under |root| (an empty subkey opens |root| itself). Access
  // that asks to write (KEY_SET_VALUE, KEY_CREATE_SUB_KEY or KEY_CREATE_LINK)
  // creates the key when it is missing; read access only opens an existing
  // key. Any key held before is closed first.
  LONG Open(HKEY root, const wchar_t* subkey, REGSAM access);
  void Close();
  bool Valid() const { return key_ != nullptr; }

  // Reads the string value |name| (null or "" for the default value) into
  // |value|:
  //  - REG_SZ: up to the first zero character;
  //  - REG_EXPAND_SZ: with environment references expanded; ERROR_MORE_DATA
  //    when the expansion fails or exceeds 1024 characters;
  //  - any other type: ERROR_CANTREAD.
  // Values larger than 2048 bytes and query failures give the query's error.
  // |value| is written only on success.
  LONG ReadValue(const wchar_t* name, std::wstring* value) const;

 private:
  HKEY key_ = nullptr;
};

}  // namespace win
}  // namespace base

#endif  // BASE_WIN_REGISTRY_H_
