#include "engine/user_profile.h"

#include <windows.h>
#include <userenv.h>

#include "engine/file_handle.h"
#include "engine/install_folder_guard.h"
#include "engine/util/scoped_win.h"
#include "engine/verified_folder.h"

namespace {

// The profile path as the machine's profile list records it for the token's
// user; empty when the system cannot say.
std::wstring RecordedProfilePath() {
  ScopedHandle token;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Receive()))
    return std::wstring();
  DWORD size = 0;
  ::GetUserProfileDirectoryW(token.get(), nullptr, &size);
  if (size == 0)
    return std::wstring();
  std::wstring path(size, L'\0');
  if (!::GetUserProfileDirectoryW(token.get(), &path[0], &size))
    return std::wstring();
  path.resize(::lstrlenW(path.c_str()));
  return path;
}

}  // namespace

std::wstring TokenUserProfileFolder() {
  const std::wstring recorded = RecordedProfilePath();
  if (recorded.empty())
    return std::wstring();
  // The final path of the open folder, so that it compares with the final
  // paths of the folders checked against it. The recorded text is the
  // machine's, so a link in it (an administrator's) is followed.
  FileHandle folder = OpenFolderPath(FullLongPath(recorded), false);
  if (!folder.is_valid())
    return std::wstring();
  std::wstring final_path = FinalPathOf(folder.get());
  while (final_path.size() > 3 && final_path.back() == L'\\')
    final_path.pop_back();
  return final_path;
}

bool LiesInUserProfile(const std::wstring& path, const std::wstring& profile) {
  return !profile.empty() && IsSameOrInsideFolder(path, profile) &&
         !IsSameOrInsideFolder(profile, path);
}
