/*
 * Wraps one registry handle. Open creates or only opens the key depending on whether the requested
 * access asks to write, and Close releases the handle. ReadValue queries one value into a fixed
 * stack buffer and turns REG_SZ or REG_EXPAND_SZ data into a std::wstring. Each method returns the
 * Win32 code of the step that failed.
 */
#include "base/win/registry.h"

namespace base {
namespace win {

namespace {

// Capacity of the query buffer; a larger value makes RegQueryValueExW fail, and its code is
// returned as is.
constexpr DWORD kValueBufferBytes = 2048;
// Counted in characters including the terminator, as ExpandEnvironmentStringsW counts them.
constexpr DWORD kExpandedChars = 1024;

// Text of a registry string up to its first zero, never past the data read
// (the data need not be terminated).
std::wstring StringFromData(const wchar_t* data, DWORD bytes) {
  // An odd trailing byte is dropped: 7 bytes give 3 characters.
  size_t chars = bytes / sizeof(wchar_t);
  size_t length = 0;
  while (length < chars && data[length] != L'\0') ++length;
  return std::wstring(data, length);
}

}  // namespace

RegistryKey::RegistryKey(HKEY root, const wchar_t* subkey, REGSAM access) {
  Open(root, subkey, access);
}

RegistryKey::~RegistryKey() {
  Close();
}

LONG RegistryKey::Open(HKEY root, const wchar_t* subkey, REGSAM access) {
  // Closing first means a failed Open leaves the object invalid rather than still holding the old
  // key.
  Close();
  HKEY key = nullptr;
  LONG result;
  if (access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK)) {
    result = RegCreateKeyExW(root, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                             &key, nullptr);
  } else {
    result = RegOpenKeyExW(root, subkey, 0, access, &key);
  }
  if (result == ERROR_SUCCESS) key_ = key;
  return result;
}

void RegistryKey::Close() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

LONG RegistryKey::ReadValue(const wchar_t* name, std::wstring* value) const {
  if (!key_) return ERROR_INVALID_HANDLE;
  wchar_t data[kValueBufferBytes / sizeof(wchar_t)];
  DWORD size = sizeof(data);
  DWORD type = REG_NONE;
  // size goes in as the buffer's capacity in bytes and comes back as the number of bytes actually
  // stored.
  LONG result = RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  if (result != ERROR_SUCCESS) return result;
  if (type == REG_SZ) {
    *value = StringFromData(data, size);
    return ERROR_SUCCESS;
  }
  if (type == REG_EXPAND_SZ) {
    std::wstring unexpanded = StringFromData(data, size);
    wchar_t expanded[kExpandedChars];
    DWORD needed = ExpandEnvironmentStringsW(unexpanded.c_str(), expanded, kExpandedChars);
    // needed includes the terminator and, when the buffer is too small, is the size required, so
    // an expansion to 1100 characters reports 1101 and fails here.
    if (needed == 0 || needed > kExpandedChars) return ERROR_MORE_DATA;
    *value = expanded;
    return ERROR_SUCCESS;
  }
  return ERROR_CANTREAD;
}

}  // namespace win
}  // namespace base
