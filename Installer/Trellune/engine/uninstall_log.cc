/*
 * Keeps the uninstall log and builds the text of its entries. Open checks the log's folder and
 * opens the file by handle inside it; the constructor then writes the byte order mark into a file
 * that is still empty. Each Write* method builds its text with the matching *LogText function and
 * passes it to WriteLine, which stamps the local time through FormatLogLine. When Open refused the
 * file, every write does nothing. DefaultUninstallLogPath lets UninstallLogFolder choose between
 * the temporary folder, the token user's profile and the Windows temporary folder.
 */
#include "engine/uninstall_log.h"

#include <stdio.h>

#include <userenv.h>

#include <algorithm>

#include "engine/util/decimal_text.h"
#include "engine/util/path_text.h"
#include "engine/util/text_encoding.h"
#include "engine/verified_folder.h"

const wchar_t kUninstallLogName[] = L"Sweepora-uninstall.log";

UninstallLog::UninstallLog(const std::wstring& path) {
  Open(path);
  if (!is_open())
    return;
  LARGE_INTEGER size = {};
  // The mark goes only into a file whose size reads as zero; when GetFileSizeEx fails, no mark is
  // written, and an existing log never gets a second one.
  if (::GetFileSizeEx(file_.get(), &size) && size.QuadPart == 0) {
    static const char kByteOrderMark[] = "\xEF\xBB\xBF";
    DWORD written = 0;
    ::WriteFile(file_.get(), kByteOrderMark, 3, &written, nullptr);
  }
}

UninstallLog::~UninstallLog() = default;

void UninstallLog::Open(const std::wstring& path) {
  size_t separator = path.find_last_of(L"\\/");
  // The path must hold a separator with a name after it: "C:\T\x.log" splits at index 4 into
  // folder "C:\T\" and name "x.log". An empty path, a bare name or "C:\T\" are refused as "no log
  // file".
  if (path.empty() || separator == std::wstring::npos || separator + 1 >= path.size()) {
    refusal_ = L"no log file";
    return;
  }
  VerifiedFolder folder;
  FolderCheck check = OpenVerifiedFolder(path.substr(0, separator + 1), false, &folder);
  if (check != FolderCheck::kVerified) {
    refusal_ = std::wstring(L"the log's folder: ") + DescribeFolderCheck(check);
    return;
  }
  // Appending only: several runs, even at once, add to one file and nothing
  // already written is ever overwritten.
  PlainFileCheck opened =
      OpenPlainFileInFolder(folder, path.substr(separator + 1), FileWriting::kAppend, &file_);
  // Only these two outcomes set a refusal; is_open() still goes by whether file_ holds a handle.
  if (opened == PlainFileCheck::kUnopenable)
    refusal_ = L"the log file cannot be opened";
  else if (opened == PlainFileCheck::kNotPlain)
    refusal_ = L"the log file is a link or has other names";
}

void UninstallLog::WriteRunStart(const std::wstring& install_folder, bool delete_user_data) {
  WriteLine(L"Uninstall started: install folder \"" + install_folder + L"\", user data " +
            (delete_user_data ? L"removed" : L"kept"));
}

void UninstallLog::WriteStep(const std::wstring& message, int percent) {
  WriteLine(StepLogText(message, percent));
}

void UninstallLog::WriteRestartDeletion(const std::wstring& path) {
  WriteLine(RestartDeletionLogText(path));
}

void UninstallLog::WriteGuardRefusal(const std::wstring& folder, InstallFolderVerdict verdict,
                                     bool entry_kept) {
  WriteLine(GuardRefusalLogText(folder, verdict, entry_kept));
}

void UninstallLog::WriteProcessesNotEnded(const std::wstring& folder,
                                          InstallFolderVerdict verdict) {
  WriteLine(ProcessesNotEndedLogText(folder, verdict));
}

void UninstallLog::WriteLeft(const std::wstring& path, const std::wstring& reason) {
  WriteLine(LeftLogText(path, reason));
}

void UninstallLog::WriteRunEnd(bool restart_needed, bool product_left) {
  WriteLine(RunEndLogText(restart_needed, product_left));
}

void UninstallLog::WriteLine(const std::wstring& text) {
  // A log that was refused drops every line here, so callers need not check is_open() first.
  if (!is_open())
    return;
  SYSTEMTIME now = {};
  ::GetLocalTime(&now);
  std::string line = FormatLogLine(now, text);
  // One write per line: appends of other writers never land inside it.
  DWORD written = 0;
  ::WriteFile(file_.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void UninstallLog::WriteCompanionRefusal(const std::wstring& path, const std::wstring& reason) {
  WriteLine(CompanionRefusalLogText(path, reason));
}

namespace {

// The profile folder of the process token's user, full with long names;
// empty when the system cannot say.
std::wstring TokenUserProfileFolder() {
  HANDLE raw_token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token))
    return std::wstring();
  ScopedHandle token(raw_token);
  // The first call passes no buffer and only learns the needed size in characters; a size of zero
  // means the system cannot say.
  DWORD size = 0;
  ::GetUserProfileDirectoryW(token.get(), nullptr, &size);
  if (size == 0)
    return std::wstring();
  std::vector<wchar_t> profile(size + 1, L'\0');
  if (!::GetUserProfileDirectoryW(token.get(), profile.data(), &size))
    return std::wstring();
  return FullLongPath(profile.data());
}

// "<system Windows folder>\Temp": the machine's own, not a per-session copy.
std::wstring WindowsTempFolder() {
  wchar_t windows[MAX_PATH] = {};
  UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
  // A length of MAX_PATH or more means the buffer was too small and the returned value is the size
  // needed, so the folder is not used.
  if (length == 0 || length >= MAX_PATH)
    return std::wstring();
  std::wstring folder(windows, length);
  // "C:\Windows" becomes "C:\Windows\Temp".
  if (folder.back() != L'\\')
    folder += L'\\';
  return folder + L"Temp";
}

std::wstring TempFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  // GetTempPathW returns the needed size when the buffer is too small, so any length above
  // MAX_PATH is treated as a failure.
  if (length == 0 || length > MAX_PATH)
    return std::wstring();
  // Long names, as the profile folder is compared in; TEMP often holds
  // short ones ("C:\Users\ADMINI~1\...").
  return FullLongPath(std::wstring(temp, length));
}

}  // namespace

std::wstring UninstallLogFolder(const std::wstring& temp_folder, const std::wstring& profile_folder,
                                const std::wstring& windows_temp_folder) {
  // When either folder is unknown (empty), the temporary folder is never chosen. For example, temp
  // "D:\Temp" with profile "C:\Users\Ann" yields the Windows temporary folder.
  if (!temp_folder.empty() && !profile_folder.empty() &&
      IsSameOrInsideFolder(temp_folder, profile_folder))
    return temp_folder;
  return windows_temp_folder;
}

std::wstring DefaultUninstallLogPath() {
  std::wstring folder = UninstallLogFolder(TempFolder(), TokenUserProfileFolder(), WindowsTempFolder());
  // This happens only when the Windows temporary folder could not be read either; callers then get
  // no log path.
  if (folder.empty())
    return std::wstring();
  // GetTempPathW usually ends the folder with a separator, so one is added only when it is
  // missing.
  if (folder.back() != L'\\')
    folder += L'\\';
  return folder + kUninstallLogName;
}

std::string FormatLogLine(const SYSTEMTIME& time, const std::wstring& text) {
  char stamp[32] = {};
  // The stamp is 25 characters plus a terminator, which fits the 32-byte buffer; for example
  // "2024-03-07 09:05:02.041  ".
  snprintf(stamp, sizeof(stamp), "%04u-%02u-%02u %02u:%02u:%02u.%03u  ", time.wYear, time.wMonth,
           time.wDay, time.wHour, time.wMinute, time.wSecond, time.wMilliseconds);
  std::wstring one_line = text;
  std::replace(one_line.begin(), one_line.end(), L'\r', L' ');
  // Each CR and each LF becomes one blank, so "two\r\nlines" becomes "two  lines" and each entry
  // stays one line.
  std::replace(one_line.begin(), one_line.end(), L'\n', L' ');
  return stamp + WideToUtf8(one_line) + "\r\n";
}

std::wstring StepLogText(const std::wstring& message, int percent) {
  // "Removing files" at 70 becomes "Removing files 70%".
  return message + L" " + DecimalText(percent) + L"%";
}

std::wstring RestartDeletionLogText(const std::wstring& path) {
  return L"Deleted at the next restart: " + path;
}

std::wstring GuardRefusalLogText(const std::wstring& folder, InstallFolderVerdict verdict,
                                 bool entry_kept) {
  std::wstring text =
      L"Install folder not removed: \"" + folder + L"\": " + DescribeGuardVerdict(verdict);
  // Only refusals that came before the steps add this note.
  if (entry_kept)
    text += L"; the uninstall entry is kept, so the product can be uninstalled again";
  return text;
}

std::wstring ProcessesNotEndedLogText(const std::wstring& folder, InstallFolderVerdict verdict) {
  return L"No process ended: the install folder \"" + folder + L"\" is not verified: " +
         DescribeGuardVerdict(verdict);
}

std::wstring LeftLogText(const std::wstring& path, const std::wstring& reason) {
  return L"Left in place: \"" + path + L"\": " + reason;
}

std::wstring CompanionRefusalLogText(const std::wstring& path, const std::wstring& reason) {
  return L"Companion not started: \"" + path + L"\": " + reason +
         L"; the uninstall runs in this process";
}

std::wstring RunEndLogText(bool restart_needed, bool product_left) {
  std::wstring text = L"Uninstall finished";
  // When both flags are set, the product note comes first and the restart note follows.
  if (product_left)
    text += L"; some of the product was left in place (see above)";
  if (restart_needed)
    text += L"; some files are deleted at the next restart";
  return text;
}
