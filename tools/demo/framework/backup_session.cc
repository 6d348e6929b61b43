#include "tools/demo/framework/backup_session.h"

#include <chrono>

BackupSession::BackupSession(iMobileDeviceManager* manager) : manager_(manager) {}

BackupOutcome BackupSession::Run(const std::string& folder, unsigned wait_ms) {
  BackupOutcome outcome;
  // Device events, and so the records' device pointers, start here.
  manager_->StartListening(this);

  DeviceRecord* record = nullptr;
  {
    std::unique_lock<std::mutex> hold(lock_);
    arrived_.wait_for(hold, std::chrono::milliseconds(wait_ms), [this] { return record_ != nullptr; });
    record = record_;
    outcome.device_found = record != nullptr;
    outcome.device_id = device_id_;
    outcome.device_name = device_name_;
  }
  if (!record)
    return outcome;
  // The record stays valid while the device is attached; the demo's device
  // stays for the whole run, as a phone on its cable would.
  outcome.result = manager_->StartBackup(record, folder.c_str());
  if (outcome.result == 0) {
    std::lock_guard<std::mutex> hold(lock_);
    if (record_ == record)
      outcome.backup_path = record->backup_path;
  }
  return outcome;
}

int BackupSession::DeviceConnected(DeviceRecord* record) {
  std::lock_guard<std::mutex> hold(lock_);
  if (record_ == nullptr && record != nullptr) {
    record_ = record;
    device_id_ = record->device_id;
    device_name_ = record->text2;
    arrived_.notify_all();
  }
  return 0;
}

int BackupSession::DeviceDisconnected(DeviceRecord* record, CLinqoraDevice*) {
  std::lock_guard<std::mutex> hold(lock_);
  // The library deletes the record when this returns: forget it now.
  if (record_ == record)
    record_ = nullptr;
  return 0;
}
