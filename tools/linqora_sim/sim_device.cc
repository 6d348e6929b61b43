/*
 * Implements a simulated device that answers identity queries from a DeviceIdentity fixed at
 * construction, and runs backups that another thread can cancel. Backup and CancelBackup share
 * backup_running_, guarded by state_lock_, and the manual-reset cancel_event_. Backup marks itself
 * running and resets the event, then waits on it for the configured time. It then either reports
 * the cancel or goes on to write files. Backup settings are read from the environment at the start
 * of every backup, so a change between backups takes effect on the next one.
 */
#include "tools/linqora_sim/sim_device.h"

#include "tools/linqora_sim/sim_settings.h"

namespace linqora_sim {

// If CreateEventW fails, cancel_event_ is null, and the destructor checks for that before closing
// it.
SimDevice::SimDevice(const DeviceIdentity& identity)
    : identity_(identity),
      cancel_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

SimDevice::~SimDevice() {
  if (cancel_event_)
    CloseHandle(cancel_event_);
}

DeviceIdentity SimDevice::MakeIdentity(const std::string& identifier,
                                       const std::string& name, bool flag22,
                                       size_t index) {
  // Values of a current mid-range phone; the serial number and free space
  // differ per device so several devices are told apart.
  static const char kSerialChars[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
  DeviceIdentity identity;
  identity.identifier = identifier;
  identity.name = name;
  identity.product_type = "iPhone14,5";
  identity.product_version = "17.4.1";
  identity.serial_number = "F4GXK2QN7P";
  // The index picks one of the 34 characters and wraps: index 0 gives F4GXK2QN7P0M, and index 35
  // gives F4GXK2QN7P1M.
  identity.serial_number += kSerialChars[index % (sizeof(kSerialChars) - 1)];
  identity.serial_number += "M";
  identity.total_capacity = 127989493760LL;
  // Each index step lowers free capacity by 1073741824, so device 2 reports 58341376000 -
  // 2147483648 = 56193892352.
  identity.free_capacity = 58341376000LL - static_cast<int64_t>(index) * 1073741824LL;
  identity.device_class = "iPhone";
  identity.flag22 = flag22;
  return identity;
}

std::string SimDevice::GetIdentifier() { return identity_.identifier; }
std::string SimDevice::GetText2() { return identity_.name; }
std::string SimDevice::GetText3() { return identity_.product_type; }
std::string SimDevice::GetText4() { return identity_.product_version; }
std::string SimDevice::GetText5() { return identity_.serial_number; }
int64_t SimDevice::GetNumber6() { return identity_.total_capacity; }
int64_t SimDevice::GetNumber7() { return identity_.free_capacity; }
std::string SimDevice::GetText8() { return identity_.device_class; }
bool SimDevice::GetFlag22() { return identity_.flag22; }

int SimDevice::Backup(const std::string& folder, const std::string& argument) {
  const BackupSettings settings = ReadBackupSettings();
  {
    std::lock_guard<std::mutex> hold(state_lock_);
    // A second Backup on the same device while one is waiting answers kBackupBusy at once, without
    // touching the event.
    if (backup_running_)
      return kBackupBusy;
    backup_running_ = true;
    // Under the lock, so a cancel that comes right after this cannot be lost.
    ResetEvent(cancel_event_);
  }
  const DWORD waited = WaitForSingleObject(cancel_event_, settings.duration_ms);
  {
    std::lock_guard<std::mutex> hold(state_lock_);
    backup_running_ = false;
  }
  // Cancellation is checked before the injected failure, so a cancelled backup reports
  // kBackupCancelled even when the fault is set.
  if (waited == WAIT_OBJECT_0)
    return kBackupCancelled;
  if (waited != WAIT_TIMEOUT)
    return kBackupWaitFailed;
  if (settings.fail)
    return kBackupInjectedFailure;

  switch (settings.destination) {
    case Destination::kNone:
      return 0;
    case Destination::kFolder:
      return WriteBackupFiles(folder, identity_, settings) ? 0 : kBackupWriteFailed;
    case Destination::kDeviceFolder:
      // kDeviceFolder leaves the switch and writes into a sub-folder named by the device
      // identifier under |folder|.
      break;
  }
  return WriteBackupFiles(folder + "/" + identity_.identifier, identity_, settings)
             ? 0
             : kBackupWriteFailed;
}

int SimDevice::CancelBackup() {
  std::lock_guard<std::mutex> hold(state_lock_);
  // Once Backup has cleared backup_running_, a late cancel is refused here and the event stays
  // unset.
  if (!backup_running_)
    return kNothingToCancel;
  SetEvent(cancel_event_);
  return 0;
}

}  // namespace linqora_sim
