// The uninstall log: a plain text file that every run appends to, so that a
// user or an administrator can see afterwards what the uninstall did and what
// it left behind, and why. One line per step (time, message, percent), per
// file or folder registered for deletion at the next restart, and per refusal
// of the install-folder guard (for the processes and for the folder). Nothing
// secret goes in: no channel identity and nothing of the report.
#ifndef TRELLUNE_ENGINE_UNINSTALL_LOG_H_
#define TRELLUNE_ENGINE_UNINSTALL_LOG_H_

#include <windows.h>

#include <string>
#include <vector>

#include "engine/file_handle.h"
#include "engine/install_folder_guard.h"

// The log's file name (see DefaultUninstallLogPath for its folder).
extern const wchar_t kUninstallLogName[];  // "Sweepora-uninstall.log"

class UninstallLog {
 public:
  // Opens |path| for appending (created when missing, with a UTF-8 byte order
  // mark so that text editors read the Chinese messages right). Other
  // processes may read and append meanwhile. The log's folder (usually the
  // user's temporary folder) belongs to the user, who may have put a link
  // there to make the elevated uninstall write elsewhere: the folder must pass
  // OpenVerifiedFolder, the file is opened or created by handle inside it
  // (never created through a link), and it must be a plain file with one name
  // whose final path is |path|. A log that cannot be opened or fails a check
  // writes nothing (refusal() says why); the uninstall goes on.
  explicit UninstallLog(const std::wstring& path);
  ~UninstallLog();
  UninstallLog(const UninstallLog&) = delete;
  UninstallLog& operator=(const UninstallLog&) = delete;

  bool is_open() const { return file_.is_valid(); }
  // Why the log is not open; empty when it is.
  const std::wstring& refusal() const { return refusal_; }

  // Each writes one line stamped with the local time.
  void WriteRunStart(const std::wstring& install_folder, bool delete_user_data);
  void WriteStep(const std::wstring& message, int percent);
  void WriteRestartDeletion(const std::wstring& path);
  // |entry_kept|: the refusal came before the steps, and the product's
  // uninstall entry is kept with it (the line says so).
  void WriteGuardRefusal(const std::wstring& folder, InstallFolderVerdict verdict,
                         bool entry_kept);
  void WriteProcessesNotEnded(const std::wstring& folder, InstallFolderVerdict verdict);
  void WriteLeft(const std::wstring& path, const std::wstring& reason);
  void WriteRunEnd(bool restart_needed, bool product_left);
  // The companion program |path| was not started, for |reason|; the
  // uninstall runs in this process instead.
  void WriteCompanionRefusal(const std::wstring& path, const std::wstring& reason);

 private:
  void Open(const std::wstring& path);
  void WriteLine(const std::wstring& text);

  FileHandle file_;
  std::wstring refusal_;
};

// "<folder>\Sweepora-uninstall.log" in the folder UninstallLogFolder chooses
// from the temporary folder (GetTempPathW), the profile folder the system
// records for the process token's user (GetUserProfileDirectoryW) and the
// Windows temporary folder ("<system Windows folder>\Temp"). The temporary
// folder comes from TEMP and TMP, which the elevated process takes from the
// user's own HKCU\Environment: alone they never decide where it writes.
// Empty when no folder can be found.
std::wstring DefaultUninstallLogPath();

// --- Pieces kept apart from Win32, for tests. -------------------------------

// "YYYY-MM-DD hh:mm:ss.mmm  |text|" with CR LF, in UTF-8. Line breaks inside
// |text| become blanks so that one entry stays one line.
std::string FormatLogLine(const SYSTEMTIME& time, const std::wstring& text);

// The log's folder: |temp_folder| when it is |profile_folder| or lies inside
// it, else |windows_temp_folder|. All three are full paths with long names;
// an empty profile folder (unknown) accepts nothing. Case and a trailing
// separator do not matter; the result is returned as given.
std::wstring UninstallLogFolder(const std::wstring& temp_folder, const std::wstring& profile_folder,
                                const std::wstring& windows_temp_folder);

// The texts of the entries (without time).
std::wstring StepLogText(const std::wstring& message, int percent);
std::wstring RestartDeletionLogText(const std::wstring& path);
std::wstring GuardRefusalLogText(const std::wstring& folder, InstallFolderVerdict verdict,
                                 bool entry_kept);
std::wstring ProcessesNotEndedLogText(const std::wstring& folder, InstallFolderVerdict verdict);
std::wstring LeftLogText(const std::wstring& path, const std::wstring& reason);
std::wstring RunEndLogText(bool restart_needed, bool product_left);
std::wstring CompanionRefusalLogText(const std::wstring& path, const std::wstring& reason);

#endif  // TRELLUNE_ENGINE_UNINSTALL_LOG_H_
