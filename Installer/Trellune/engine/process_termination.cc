#include "engine/process_termination.h"

#include <tlhelp32.h>

#include <functional>
#include <utility>

#include "engine/file_handle.h"
#include "engine/process_launch.h"
#include "engine/util/path_text.h"
#include "engine/verified_folder.h"

namespace {

// The main executable stands twice: each look-up takes a new snapshot, so the
// second entry ends a second running instance.
const wchar_t* const kProductExecutables[] = {
    L"Pomerix.exe",
    L"Pomerix.exe",
    L"Updater.exe",
};

// The exit code a terminated product process ends with.
const UINT kTerminatedExitCode = 2;

// How long each ended process is waited for. TerminateProcess only starts the
// end: until the process is gone, the next snapshot still lists it, and the
// second look-up for the launcher would end the same process again instead of
// a second instance. Wine differs: there the process has ended by the time
// TerminateProcess returns, and the wait returns at once.
const DWORD kEndWaitMs = 5000;

// Terminating, waiting and reading the image name; no more.
const DWORD kProcessAccess = PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;

// Calls |visit| with the id of every process of a new snapshot whose
// executable file name equals |exe_name| ignoring case, in snapshot order,
// until it returns true.
void ForEachProcessNamed(const std::wstring& exe_name, const std::function<bool(DWORD)>& visit) {
  ScopedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot)
    return;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    // The entry carries the file name only: the name picks the candidates,
    // the image's place decides.
    if (::CompareStringOrdinal(entry.szExeFile, -1, exe_name.c_str(), -1, TRUE) == CSTR_EQUAL &&
        visit(entry.th32ProcessID))
      return;
  }
}

}  // namespace

InstallFolderVerdict EndInstallFolderProcesses(const std::wstring& install_folder) {
  return EndInstallFolderProcesses(install_folder, GetModuleFolder());
}

InstallFolderVerdict EndInstallFolderProcesses(const std::wstring& install_folder,
                                               const std::wstring& program_folder) {
  VerifiedFolder folder;
  InstallFolderVerdict verdict = CheckInstallFolder(install_folder, program_folder, &folder);
  // Only the folder's final path is needed: the open folder is let go at
  // once, before the removal steps open it again.
  const std::wstring folder_path = folder.path;
  folder.handle.Reset();
  if (verdict == InstallFolderVerdict::kAccepted)
    EndProductProcesses(folder_path);
  return verdict;
}

int EndProductProcesses(const std::wstring& install_folder) {
  if (install_folder.empty())
    return 0;
  int ended = 0;
  for (const wchar_t* name : kProductExecutables) {
    ScopedHandle process = OpenProcessInFolder(name, install_folder);
    // A process that will not end is left to the delete-at-restart rule.
    if (process && ::TerminateProcess(process.get(), kTerminatedExitCode)) {
      ::WaitForSingleObject(process.get(), kEndWaitMs);
      ++ended;
    }
  }
  return ended;
}

ScopedHandle OpenProcessInFolder(const std::wstring& exe_name, const std::wstring& install_folder) {
  ScopedHandle found;
  ForEachProcessNamed(exe_name, [&](DWORD process_id) {
    ScopedHandle process(::OpenProcess(kProcessAccess, FALSE, process_id));
    // The image is read from this handle, and this handle is what is
    // returned: the process asked is the process ended.
    if (!process || !IsImageInFolder(ProcessImageFinalPath(process.get()), install_folder))
      return false;
    found = std::move(process);
    return true;
  });
  return found;
}

std::wstring ProcessImageFinalPath(HANDLE process) {
  std::wstring image(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD size = static_cast<DWORD>(image.size());
    if (::QueryFullProcessImageNameW(process, 0, &image[0], &size)) {
      image.resize(size);
      break;
    }
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || attempt == 2)
      return std::wstring();
    image.resize(image.size() * 8);
  }
  // The text names where the image was when the process started; the file
  // opened there is what its place is judged by (links resolved).
  HANDLE file = ::CreateFileW(ToLiteralPath(image).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  FileHandle opened(file == INVALID_HANDLE_VALUE ? nullptr : file);
  return opened.is_valid() ? FinalPathOf(opened.get()) : std::wstring();
}

bool IsImageInFolder(const std::wstring& image, const std::wstring& folder) {
  return !image.empty() && !folder.empty() && IsSameOrInsideFolder(image, folder) &&
         PathComparisonKey(image) != PathComparisonKey(folder);
}

DWORD FindProcessIdByName(const std::wstring& exe_name) {
  DWORD found = 0;
  ForEachProcessNamed(exe_name, [&found](DWORD process_id) {
    found = process_id;
    return true;
  });
  return found;
}
