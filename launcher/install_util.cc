/*
 * Decides whether an installation is per-user by testing whether the executable's folder starts
 * with the Program Files folder. Windows names that folder through a shell32 function that is
 * bound at its first call, not imported.
 */
#include "launcher/install_util.h"

#include <windows.h>
#include <shlobj.h>

#include "base/strings/string_util.h"
#include "base/win/shell32_functions.h"

namespace install_util {

bool IsUnderProgramFiles(std::wstring_view exe_folder, std::wstring_view program_files) {
  return base::StartsWith(exe_folder, program_files, base::CompareCase::INSENSITIVE_ASCII_AND_WIDE);
}

bool InstalledForCurrentUser(const std::wstring& exe_folder) {
  wchar_t program_files[MAX_PATH];
  // Bound at this first need: an ordinary start never gets here.
  base::win::SHGetFolderPathWFunction get_folder = base::win::ShellGetFolderPathW();
  // A missing function or a failed lookup returns true, so the loader then reads the current
  // user's hive.
  if (!get_folder ||
      FAILED(get_folder(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, program_files)))
    return true;
  return !IsUnderProgramFiles(exe_folder, program_files);
}

}  // namespace install_util
