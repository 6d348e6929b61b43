// The profile folder of the user the uninstaller runs as, by the machine's
// word. The uninstaller runs elevated, and the user's own registry (its shell
// folders, "Local AppData" among them) can name any folder, another user's
// profile included; the machine's profile list, which only administrators
// change, names the one profile that is this user's. The user's data is
// created and removed only inside it.
#ifndef TRELLUNE_ENGINE_USER_PROFILE_H_
#define TRELLUNE_ENGINE_USER_PROFILE_H_

#include <string>

// The profile folder that the system records for the user of this process's
// token (GetUserProfileDirectoryW), as the system's final path of the open
// folder (full, long names, no "\\?\" and no trailing separator). Empty when
// the system cannot say or the folder cannot be opened: nothing then counts
// as inside it.
std::wstring TokenUserProfileFolder();

// True when |path| lies inside |profile| (strictly: the profile itself does
// not count), both full paths, compared without regard to case, a "\\?\"
// prefix or a trailing separator. An empty |profile| holds nothing. Pure.
bool LiesInUserProfile(const std::wstring& path, const std::wstring& profile);

#endif  // TRELLUNE_ENGINE_USER_PROFILE_H_
