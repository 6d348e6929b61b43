/*
 * Helpers for the tests, built on Win32 and the C runtime: temporary folders, file reading and
 * writing, two ways of redirecting standard output, a listener that records device callbacks, and
 * the paths of the built libraries. Both output captures move the runtime's stdout descriptor with
 * _dup2 and restore it in Take. Their destructors call Take, so output comes back even when a test
 * never does. RecordingListener's callbacks append under its lock and notify its condition
 * variable, which the Wait methods use with a timeout.
 */
#include "backup/testing/test_support.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>

namespace coffrel_test {

TempFolder::TempFolder() {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // The static counter is incremented atomically, so concurrent constructions get distinct names.
  // The process id keeps names apart across runs. A name left over from an earlier run is skipped
  // by the loop, while any other error leaves path_ empty.
  static LONG counter = 0;
  for (;;) {
    char name[MAX_PATH + 64];
    std::snprintf(name, sizeof(name), "%scoffrel_test_%lu_%ld", base,
                  GetCurrentProcessId(), InterlockedIncrement(&counter));
    if (CreateDirectoryA(name, nullptr)) {
      path_ = name;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      return;
  }
}

TempFolder::~TempFolder() {
  if (path_.empty())
    return;
  // The shell's delete wants a double-terminated list.
  std::string list = path_ + '\0';
  SHFILEOPSTRUCTA operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = list.c_str();
  // The delete is recursive and its result is ignored.
  operation.fFlags = FOF_NO_UI;
  SHFileOperationA(&operation);
}

bool WriteTextFile(const std::string& path, const std::string& content) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  // Both the write and fclose must succeed for true.
  const bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return std::fclose(file) == 0 && ok;
}

std::string ReadTextFile(const std::string& path) {
  std::string content;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return content;
  char buffer[4096];
  size_t got;
  // A missing file and an empty file both yield an empty string.
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    content.append(buffer, got);
  std::fclose(file);
  return content;
}

bool MakeFolder(const std::string& path) {
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

StdoutCapture::StdoutCapture() {
  char base[MAX_PATH];
  char name[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // Passing 0 makes GetTempFileNameA create a unique empty file, so _open works without _O_CREAT.
  GetTempFileNameA(base, "cap", 0, name);
  file_ = name;
  // The flush sends text buffered earlier to the real output, not into the file.
  std::fflush(stdout);
  saved_fd_ = _dup(_fileno(stdout));
  const int fd = _open(file_.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
  // stdout's descriptor now refers to the file, and the temporary descriptor is no longer needed.
  _dup2(fd, _fileno(stdout));
  _close(fd);
}

StdoutCapture::~StdoutCapture() {
  Take();
  DeleteFileA(file_.c_str());
}

// Only the first call restores stdout; later calls just reread the file.
std::string StdoutCapture::Take() {
  if (saved_fd_ >= 0) {
    std::fflush(stdout);
    _dup2(saved_fd_, _fileno(stdout));
    _close(saved_fd_);
    saved_fd_ = -1;
  }
  return ReadTextFile(file_);
}

StdoutWriteCapture::StdoutWriteCapture() {
  char name[64];
  std::snprintf(name, sizeof(name), "\\\\.\\pipe\\coffrel_test_writes_%lu",
                GetCurrentProcessId());
  // Message mode with one instance: each write the runtime makes arrives as one message of up to
  // 64 KiB.
  pipe_ = CreateNamedPipeA(name, PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                           1, 0, 65536, 0, nullptr);
  if (pipe_ == INVALID_HANDLE_VALUE)
    return;
  HANDLE client = CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (client == INVALID_HANDLE_VALUE)
    return;
  std::fflush(stdout);
  saved_fd_ = _dup(_fileno(stdout));
  // The runtime descriptor takes ownership of |client|. Closing it after _dup2 still leaves the
  // pipe open through stdout.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(client), _O_WRONLY | _O_BINARY);
  _dup2(fd, _fileno(stdout));
  _close(fd);
  // Without buffering, each output call reaches the pipe as its own write instead of being merged
  // with others.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

StdoutWriteCapture::~StdoutWriteCapture() {
  Take();
  if (pipe_ != INVALID_HANDLE_VALUE)
    CloseHandle(pipe_);
}

std::vector<std::string> StdoutWriteCapture::Take() {
  if (saved_fd_ >= 0) {
    std::fflush(stdout);
    _dup2(saved_fd_, _fileno(stdout));
    _close(saved_fd_);
    saved_fd_ = -1;
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  }
  std::vector<std::string> writes;
  DWORD waiting = 0;
  // Peeking first means the loop never blocks on an empty pipe. Each ReadFile returns one whole
  // message.
  while (pipe_ != INVALID_HANDLE_VALUE &&
         PeekNamedPipe(pipe_, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0) {
    std::string message(65536, '\0');
    DWORD got = 0;
    if (!ReadFile(pipe_, &message[0], static_cast<DWORD>(message.size()), &got, nullptr))
      break;
    message.resize(got);
    writes.push_back(message);
  }
  return writes;
}

int RecordingListener::DeviceConnected(DeviceRecord* record) {
  // The hook runs before the record is appended and outside the lock, so a waiter woken later sees
  // its effects.
  if (on_connected)
    on_connected(record);
  std::lock_guard<std::mutex> hold(lock);
  connected.push_back(record);
  changed.notify_all();
  return 0;
}

int RecordingListener::DeviceDisconnected(DeviceRecord* record, CLinqoraDevice* device) {
  if (on_disconnected)
    on_disconnected(record, device);
  std::lock_guard<std::mutex> hold(lock);
  disconnected.emplace_back(record, device);
  // The identifier is copied now because the record is deleted once this callback returns.
  disconnected_ids.push_back(record ? record->device_id : std::string());
  changed.notify_all();
  return 0;
}

bool RecordingListener::WaitForConnected(size_t count, unsigned timeout_ms) {
  std::unique_lock<std::mutex> hold(lock);
  // The predicate also covers events that came before the wait and any spurious wake-up. False
  // means fewer than |count| arrived in time.
  return changed.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                          [&] { return connected.size() >= count; });
}

bool RecordingListener::WaitForDisconnected(size_t count, unsigned timeout_ms) {
  std::unique_lock<std::mutex> hold(lock);
  return changed.wait_for(hold, std::chrono::milliseconds(timeout_ms),
                          [&] { return disconnected.size() >= count; });
}

std::string TestProgramFolder() {
  char path[MAX_PATH];
  // A null module names the running program; the returned length trims the buffer before the cut
  // at the last separator.
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  const size_t cut = folder.find_last_of("\\/");
  return cut == std::string::npos ? folder : folder.substr(0, cut);
}

std::string CoffrelDllPath() {
  // The build-supplied folder macro is joined to the literals at compile time.
  return TestProgramFolder() + "\\" COFFREL_TEST_DIST_DIR "\\Coffrel.dll";
}

std::string SimulatorDllPath() {
  return TestProgramFolder() + "\\" COFFREL_TEST_SIM_DIR "\\Linqora.dll";
}

void SetVariable(const char* name, const char* value) {
  // nullptr removes the variable, while "" sets it to an empty value.
  SetEnvironmentVariableA(name, value);
}

}  // namespace coffrel_test
