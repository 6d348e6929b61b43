// Shortcut (.lnk) files through the shell's IShellLink object.

#ifndef TOOLS_DEMO_SETUP_SHELL_LINK_H_
#define TOOLS_DEMO_SETUP_SHELL_LINK_H_

#include <windows.h>

#include <string>

namespace demo_setup {

// Writes the shortcut |link_path| (its folder must exist; an existing file is
// replaced) that starts |target| with |arguments| in |target|'s folder.
// COM must be initialised on the calling thread. Returns the first failing
// HRESULT, S_OK on success.
HRESULT CreateShellLink(const std::wstring& link_path, const std::wstring& target,
                        const std::wstring& arguments, const std::wstring& description);

// Reads the target path of the shortcut |link_path| into |target|. COM must
// be initialised. Returns the first failing HRESULT, S_OK on success.
HRESULT ReadShellLinkTarget(const std::wstring& link_path, std::wstring* target);

}  // namespace demo_setup

#endif  // TOOLS_DEMO_SETUP_SHELL_LINK_H_
