#include "backup/linqora_service_manager.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "backup/backup_check.h"

namespace {

// Runs |body| and turns any exception into |on_failure|: calls arrive from
// modules built separately, and no exception may travel back into them.
template <typename Result, typename Body>
Result Guarded(Result on_failure, Body body) {
  try {
    return body();
  } catch (...) {
    return on_failure;
  }
}

// The one line the library writes per finished backup, flushed at once so a
// parent process reading the pipe sees it while the application runs on.
// The line goes out in one call, so that another thread's output, which the
// runtime may put between two calls, cannot split it.
void WriteBackupFinishLine(bool complete) {
  std::fputs(complete ? "device backup finish,check file : 1\n"
                      : "device backup finish,check file : 0\n",
             stdout);
  std::fflush(stdout);
}

// Every device value a record holds, read from the device outside the lock.
struct DeviceValues {
  std::string device_id;
  std::string text2;
  bool flag22 = false;
  std::string text3;
  std::string text4;
  std::string text5;
  int64_t number6 = 0;
  int64_t number7 = 0;
  std::string text8;
};

DeviceValues ReadDeviceValues(CLinqoraDevice* device) {
  DeviceValues values;
  values.device_id = device->GetIdentifier();
  values.text2 = device->GetText2();
  values.flag22 = device->GetFlag22();
  values.text3 = device->GetText3();
  values.text4 = device->GetText4();
  values.text5 = device->GetText5();
  values.number6 = device->GetNumber6();
  values.number7 = device->GetNumber7();
  values.text8 = device->GetText8();
  return values;
}

}  // namespace

LinqoraServiceManager::DeviceEventDelegate::DeviceEventDelegate(
    LinqoraServiceManager* owner)
    : owner_(owner) {}

void LinqoraServiceManager::DeviceEventDelegate::OnDeviceArrived(
    CLinqoraDevice* device) {
  owner_->HandleDeviceArrived(device);
}

void LinqoraServiceManager::DeviceEventDelegate::OnDeviceLeft(
    CLinqoraDevice* device) {
  owner_->HandleDeviceLeft(device);
}

LinqoraServiceManager::LinqoraServiceManager(CLinqoraManager* device_access)
    : device_access_(device_access),
      event_delegate_(std::make_unique<DeviceEventDelegate>(this)) {}

LinqoraServiceManager::~LinqoraServiceManager() {
  try {
    if (listening_.exchange(false))
      device_access_->StopEvents();
  } catch (...) {
    // Unloading goes on whatever the device-access library does.
  }
  event_delegate_.reset();
  // The records go with the map.
}

bool LinqoraServiceManager::Operation0() {
  return true;
}

bool LinqoraServiceManager::StartListening(DeviceListener* listener) {
  listener_.store(listener);
  // Without a device-access library no event can ever come.
  if (!device_access_)
    return false;
  // The flag is exchanged before registering so that two first calls racing
  // on different threads still register the delegate only once.
  const bool was_listening = listening_.exchange(true);
  if (!was_listening) {
    try {
      device_access_->RegisterEventCallback(event_delegate_.get());
    } catch (...) {
      listening_.store(false);
    }
  }
  return was_listening;
}

int LinqoraServiceManager::Operation2(void* unused) {
  return 0;
}

int LinqoraServiceManager::QueryDeviceFlag(DeviceRecord* record) {
  return Guarded(-1, [&] {
    if (!record)
      return -1;
    CLinqoraDevice* device;
    {
      std::lock_guard<std::mutex> hold(records_lock_);
      device = record->device;
    }
    if (!device)
      return -1;
    return device->GetFlag22() ? -1 : 0;
  });
}

int LinqoraServiceManager::StartBackup(DeviceRecord* record,
                                       const char* folder) {
  return Guarded(-1, [&] {
    if (!record || !folder)
      return -1;
    CLinqoraDevice* device;
    std::string device_id;
    std::string argument;
    uint64_t generation;
    {
      std::lock_guard<std::mutex> hold(records_lock_);
      device = record->device;
      device_id = record->device_id;
      argument = record->backup_argument;
      generation = GenerationOf(record);
    }
    if (!device)
      return -1;
    // Every path the check will need must fit before the device is asked to
    // do anything, and the identifier must name one sub-folder of |folder|.
    std::string backup_path;
    if (!coffrel::IsPlainFolderName(device_id) ||
        !coffrel::JoinBackupPath(folder, device_id, &backup_path) ||
        !coffrel::BackupFilePathsFit(backup_path)) {
      return -1;
    }

    backup_running_.exchange(true);
    // The device writes into its own sub-folder of |folder|; it blocks here for
    // the whole backup and a cancel from another thread ends it early.
    const std::string folder_text(folder);
    if (device->Backup(folder_text, argument) != 0)
      return -1;

    const bool complete = coffrel::CheckBackupFiles(backup_path);
    WriteBackupFinishLine(complete);
    if (!complete)
      return -1;
    StoreBackupPath(device_id, generation, backup_path);
    return 0;
  });
}

int LinqoraServiceManager::CancelBackup(DeviceRecord* record) {
  return Guarded(-1, [&] {
    if (!backup_running_.load() || !record)
      return -1;
    CLinqoraDevice* device;
    {
      std::lock_guard<std::mutex> hold(records_lock_);
      device = record->device;
    }
    if (!device)
      return -1;
    const int result = device->CancelBackup();
    backup_running_.exchange(false);
    return result;
  });
}

bool LinqoraServiceManager::Operation6(void* unused) {
  return false;
}

DeviceRecord* LinqoraServiceManager::GetDeviceRecord(CLinqoraDevice* device) {
  return Guarded<DeviceRecord*>(nullptr, [&]() -> DeviceRecord* {
    if (!device)
      return nullptr;
    const std::string device_id = device->GetIdentifier();
    {
      std::lock_guard<std::mutex> hold(records_lock_);
      auto found = records_.find(device_id);
      if (found != records_.end())
        return &found->second.record;
    }
    // A new record starts with the identifier, text 2 and the flag; the rest
    // waits for the device's arrival. The device is asked outside the lock, so
    // another thread may have made the record meanwhile: that one is kept.
    std::string text2 = device->GetText2();
    const bool flag22 = device->GetFlag22();
    std::lock_guard<std::mutex> hold(records_lock_);
    auto made = records_.try_emplace(device_id);
    DeviceRecord& record = made.first->second.record;
    if (made.second) {
      made.first->second.generation = ++last_generation_;
      record.device_id = device_id;
      record.text2 = std::move(text2);
      record.flag22 = flag22 ? 1 : 0;
    }
    return &record;
  });
}

int LinqoraServiceManager::Operation8(void* unused) {
  return 0;
}

size_t LinqoraServiceManager::RecordCount() {
  std::lock_guard<std::mutex> hold(records_lock_);
  return records_.size();
}

void LinqoraServiceManager::RefreshRecord(CLinqoraDevice* device) {
  DeviceValues values = ReadDeviceValues(device);
  std::lock_guard<std::mutex> hold(records_lock_);
  HeldRecord& held = records_[values.device_id];
  if (held.generation == 0)
    held.generation = ++last_generation_;
  DeviceRecord& record = held.record;
  record.device = device;
  record.device_id = std::move(values.device_id);
  record.text2 = std::move(values.text2);
  record.flag22 = values.flag22 ? 1 : 0;
  record.text3 = std::move(values.text3);
  record.text4 = std::move(values.text4);
  record.text5 = std::move(values.text5);
  record.number6 = values.number6;
  record.number7 = values.number7;
  record.text8 = std::move(values.text8);
}

void LinqoraServiceManager::HandleDeviceArrived(CLinqoraDevice* device) {
  try {
    if (!device)
      return;
    DeviceRecord* record = GetDeviceRecord(device);
    RefreshRecord(device);
    DeviceListener* listener = listener_.load();
    if (record && listener)
      listener->DeviceConnected(record);
  } catch (...) {
    // The event thread belongs to the device-access library.
  }
}

void LinqoraServiceManager::HandleDeviceLeft(CLinqoraDevice* device) {
  try {
    if (!device)
      return;
    if (DeviceListener* listener = listener_.load()) {
      DeviceRecord* record = GetDeviceRecord(device);
      listener->DeviceDisconnected(record, device);
    }
    const std::string device_id = device->GetIdentifier();
    std::lock_guard<std::mutex> hold(records_lock_);
    records_.erase(device_id);
  } catch (...) {
    // The event thread belongs to the device-access library.
  }
}

uint64_t LinqoraServiceManager::GenerationOf(const DeviceRecord* record) const {
  auto found = records_.find(record->device_id);
  return found != records_.end() && &found->second.record == record ? found->second.generation
                                                                     : 0;
}

void LinqoraServiceManager::StoreBackupPath(const std::string& device_id, uint64_t generation,
                                            const std::string& backup_path) {
  std::lock_guard<std::mutex> hold(records_lock_);
  auto found = records_.find(device_id);
  if (generation != 0 && found != records_.end() && found->second.generation == generation)
    found->second.record.backup_path = backup_path;
}
