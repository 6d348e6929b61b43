#ifndef LAUNCHER_INSTALL_UTIL_H_
#define LAUNCHER_INSTALL_UTIL_H_

#include <string>
#include <string_view>

namespace install_util {

// True when |exe_folder| begins with |program_files|, letter case ignored. A
// plain text prefix test: it is how the installer's choice of folder tells a
// machine-wide install from a per-user one.
bool IsUnderProgramFiles(std::wstring_view exe_folder, std::wstring_view program_files);

// True when the product in |exe_folder| was installed for the current user
// only, i.e. not under the Program Files folder. When Windows cannot name the
// Program Files folder the install counts as per-user.
bool InstalledForCurrentUser(const std::wstring& exe_folder);

}  // namespace install_util

#endif  // LAUNCHER_INSTALL_UTIL_H_
