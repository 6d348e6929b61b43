// One simulated iPhone: fixed identity texts and numbers, and a backup that
// takes a configured time, can be cancelled from another thread and writes a
// backup folder shaped like a real device's (see backup_writer.h).

#ifndef TOOLS_LINQORA_SIM_SIM_DEVICE_H_
#define TOOLS_LINQORA_SIM_SIM_DEVICE_H_

#include <windows.h>

#include <mutex>
#include <string>

#include "backup/linqora/linqora.h"
#include "tools/linqora_sim/backup_writer.h"

namespace linqora_sim {

// Results of the backup call besides 0 (success).
constexpr int kBackupCancelled = -2;        // ended early by CancelBackup
constexpr int kBackupBusy = -3;             // a backup of this device is running
constexpr int kBackupWriteFailed = -4;      // the folder could not be written
constexpr int kBackupInjectedFailure = -5;  // LINQORA_SIM_FAULT=backup-error
constexpr int kBackupWaitFailed = -6;       // the simulator could not wait
// Result of CancelBackup when no backup of this device is running.
constexpr int kNothingToCancel = -1;

class SimDevice : public CLinqoraDevice {
 public:
  explicit SimDevice(const DeviceIdentity& identity);
  ~SimDevice();
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  // The identity this device answers with.
  static DeviceIdentity MakeIdentity(const std::string& identifier,
                                     const std::string& name, bool flag22,
                                     size_t index);

  // CLinqoraDevice.
  std::string GetIdentifier() override;
  void Reserved1() override {}
  std::string GetText2() override;
  std::string GetText3() override;
  std::string GetText4() override;
  std::string GetText5() override;
  int64_t GetNumber6() override;
  int64_t GetNumber7() override;
  std::string GetText8() override;
  void Reserved9() override {}
  void Reserved10() override {}
  void Reserved11() override {}
  void Reserved12() override {}
  void Reserved13() override {}
  void Reserved14() override {}
  void Reserved15() override {}
  void Reserved16() override {}
  void Reserved17() override {}
  void Reserved18() override {}
  void Reserved19() override {}
  // Waits the configured time (LINQORA_SIM_BACKUP_MS) or until cancelled, then
  // writes the backup as configured. |argument| is accepted and ignored.
  int Backup(const std::string& folder, const std::string& argument) override;
  // 0 when a running backup was told to end; kNothingToCancel otherwise.
  int CancelBackup() override;
  bool GetFlag22() override;

 private:
  const DeviceIdentity identity_;
  std::mutex state_lock_;
  bool backup_running_ = false;  // guarded by state_lock_
  HANDLE cancel_event_;          // manual reset; set by CancelBackup
};

}  // namespace linqora_sim

#endif  // TOOLS_LINQORA_SIM_SIM_DEVICE_H_
