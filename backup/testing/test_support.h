// Helpers shared by the backup library's tests: temporary folders, capture of
// standard output, a recording listener and the simulator's location.

#ifndef BACKUP_TESTING_TEST_SUPPORT_H_
#define BACKUP_TESTING_TEST_SUPPORT_H_

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "backup/public/coffrel.h"

namespace coffrel_test {

// A fresh folder under the temporary folder, removed with its content.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Writes |content| to |path| (making no folders); false on failure.
bool WriteTextFile(const std::string& path, const std::string& content);
// The whole content of |path|, or empty.
std::string ReadTextFile(const std::string& path);
bool MakeFolder(const std::string& path);

// Sends the C runtime's standard output into a file while alive; Take answers
// what was written so far and ends the capture.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  std::string Take();

 private:
  std::string file_;
  int saved_fd_ = -1;
};

// Sends the C runtime's standard output, unbuffered, into a message-mode
// pipe while alive, so that each write the runtime makes stays one message.
// Take answers the writes made so far, one string each, and ends the capture.
class StdoutWriteCapture {
 public:
  StdoutWriteCapture();
  ~StdoutWriteCapture();
  std::vector<std::string> Take();

 private:
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  int saved_fd_ = -1;
};

// Records the listener calls; |on_connected| and |on_disconnected| run inside
// the callbacks when set.
class RecordingListener : public DeviceListener {
 public:
  int DeviceConnected(DeviceRecord* record) override;
  int DeviceDisconnected(DeviceRecord* record, CLinqoraDevice* device) override;

  // Waits up to |timeout_ms| for at least |count| DeviceConnected calls.
  bool WaitForConnected(size_t count, unsigned timeout_ms);
  bool WaitForDisconnected(size_t count, unsigned timeout_ms);

  std::function<void(DeviceRecord*)> on_connected;
  std::function<void(DeviceRecord*, CLinqoraDevice*)> on_disconnected;

  std::mutex lock;
  std::condition_variable changed;
  std::vector<DeviceRecord*> connected;  // guarded by lock
  std::vector<std::pair<DeviceRecord*, CLinqoraDevice*>> disconnected;
  std::vector<std::string> disconnected_ids;  // read inside the callback
};

// The folder of the running test program, without a trailing separator.
std::string TestProgramFolder();
// Full paths of the shipped library and of the simulator in this build.
std::string CoffrelDllPath();
std::string SimulatorDllPath();

// Sets or (with nullptr) clears an environment variable of this process.
void SetVariable(const char* name, const char* value);

}  // namespace coffrel_test

#endif  // BACKUP_TESTING_TEST_SUPPORT_H_
