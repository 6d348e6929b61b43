// The part of the demo's main application that works with the backup
// library: it listens for devices, waits for the first one and backs it up,
// following the order of calls that "Coffrel.dll" supports.

#ifndef TOOLS_DEMO_FRAMEWORK_BACKUP_SESSION_H_
#define TOOLS_DEMO_FRAMEWORK_BACKUP_SESSION_H_

#include <condition_variable>
#include <mutex>
#include <string>

#include "backup/public/coffrel.h"

// What one backup run found and did.
struct BackupOutcome {
  bool device_found = false;  // a device arrived within the wait
  std::string device_id;      // its identifier and name, copied on arrival
  std::string device_name;
  int result = -1;            // StartBackup's answer; -1 without a device
  std::string backup_path;    // the record's backup_path after a success
};

class BackupSession : public DeviceListener {
 public:
  // |manager| comes from GetCoffrel and is not owned. The library keeps the
  // session as its listener for the rest of the process, so a session must
  // live until the process ends (the caller never deletes it).
  explicit BackupSession(iMobileDeviceManager* manager);
  BackupSession(const BackupSession&) = delete;
  BackupSession& operator=(const BackupSession&) = delete;

  // Registers as the listener, waits up to |wait_ms| milliseconds for a
  // device and backs it up into |folder| on the calling thread (blocking for
  // the whole backup). Call once.
  BackupOutcome Run(const std::string& folder, unsigned wait_ms);

  // DeviceListener, called on the device-access library's thread.
  int DeviceConnected(DeviceRecord* record) override;
  int DeviceDisconnected(DeviceRecord* record, CLinqoraDevice* device) override;

 private:
  iMobileDeviceManager* const manager_;
  std::mutex lock_;
  std::condition_variable arrived_;
  // The first connected device's record while it is attached; the library
  // deletes it when DeviceDisconnected returns. Guarded by lock_.
  DeviceRecord* record_ = nullptr;
  std::string device_id_;    // guarded by lock_
  std::string device_name_;  // guarded by lock_
};

#endif  // TOOLS_DEMO_FRAMEWORK_BACKUP_SESSION_H_
