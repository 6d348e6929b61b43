#include "base/environment.h"

#include <windows.h>

#include <string>

#include "base/strings/utf_string_conversions.h"

namespace base {

bool ProcessEnvironment::SetVariable(std::string_view name, std::string_view value) {
  std::wstring wide_name = UTF8ToWide(name);
  std::wstring wide_value = UTF8ToWide(value);
  // c_str() of an empty string is "", never null: null would remove it.
  return SetEnvironmentVariableW(wide_name.c_str(), wide_value.c_str()) != FALSE;
}

}  // namespace base
