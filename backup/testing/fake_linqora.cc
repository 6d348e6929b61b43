/*
 * Test doubles for the device-access library. A device records each call and answers from fields
 * the test sets. The manager keeps the one registered callback and forwards Arrive and Leave to it
 * on the calling thread. BlockUntilCancelled swaps in a backup that signals backup_entered and
 * waits on the cancel event, which CancelBackup sets.
 */
#include "backup/testing/fake_linqora.h"

namespace coffrel_test {

// Both events are manual-reset and never reset. After a cancel, every later blocking backup
// returns at once, and a cancel sent before the backup starts does not block it.
FakeDevice::FakeDevice(const std::string& identifier)
    : identifier(identifier),
      backup_entered_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      cancel_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

FakeDevice::~FakeDevice() {
  CloseHandle(backup_entered_);
  CloseHandle(cancel_event_);
}

void FakeDevice::BlockUntilCancelled(int cancelled_result) {
  on_backup = [this, cancelled_result](const std::string&, const std::string&) {
    SetEvent(backup_entered_);
    WaitForSingleObject(cancel_event_, INFINITE);
    return cancelled_result;
  };
}

int FakeDevice::Backup(const std::string& folder, const std::string& argument) {
  ++backup_calls;
  last_folder = folder;
  last_argument = argument;
  return on_backup ? on_backup(folder, argument) : backup_result;
}

int FakeDevice::CancelBackup() {
  ++cancel_calls;
  SetEvent(cancel_event_);
  return cancel_result;
}

bool FakeDevice::GetFlag22() {
  ++flag_calls;
  return flag22.load();
}

void FakeLinqoraManager::RegisterEventCallback(DeviceEventCallback* callback) {
  ++register_calls_;
  callback_ = callback;
}

void FakeLinqoraManager::StopEvents() {
  ++stop_calls_;
  callback_ = nullptr;
}

void FakeLinqoraManager::Arrive(CLinqoraDevice* device) {
  if (callback_)
    callback_->OnDeviceArrived(device);
}

void FakeLinqoraManager::Leave(CLinqoraDevice* device) {
  if (callback_)
    callback_->OnDeviceLeft(device);
}

}  // namespace coffrel_test
