#include "launcher/install_util.h"

#include <windows.h>
#include <shlobj.h>

#include "base/strings/string_util.h"

namespace install_util {

bool IsUnderProgramFiles(std::wstring_view exe_folder, std::wstring_view program_files) {
  return base::StartsWith(exe_folder, program_files, base::CompareCase::INSENSITIVE_ASCII_AND_WIDE);
}

bool InstalledForCurrentUser(const std::wstring& exe_folder) {
  wchar_t program_files[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, program_files)))
    return true;
  return !IsUnderProgramFiles(exe_folder, program_files);
}

}  // namespace install_util
