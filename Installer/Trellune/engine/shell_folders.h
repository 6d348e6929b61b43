// Shell folder look-ups and folder creation shared by the settings and the
// removal steps.
#ifndef TRELLUNE_ENGINE_SHELL_FOLDERS_H_
#define TRELLUNE_ENGINE_SHELL_FOLDERS_H_

#include <string>

// The 32-bit program files folder (the x86 one when running under WOW64),
// without trailing separator; empty when the look-up fails.
std::wstring GetProgramFilesFolder();

// The user's local application data folder, without trailing separator;
// empty when the look-up fails. Never created here.
std::wstring GetLocalAppDataFolder();

// Creates |path| and every missing parent ("\" or "/" separated). Returns true
// when |path| is a folder afterwards, false when it is a file or cannot be
// created.
bool CreateDirectoryTree(const std::wstring& path);

#endif  // TRELLUNE_ENGINE_SHELL_FOLDERS_H_
