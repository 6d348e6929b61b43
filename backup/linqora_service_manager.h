// The backup library's device manager: keeps one record per attached device,
// tells the caller's listener about arrivals and departures, and runs and
// checks backups through the device-access library.

#ifndef BACKUP_LINQORA_SERVICE_MANAGER_H_
#define BACKUP_LINQORA_SERVICE_MANAGER_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "backup/linqora/linqora.h"
#include "backup/public/coffrel.h"

class LinqoraServiceManager : public iMobileDeviceManager {
 public:
  // Receives the device-access library's events (on its thread) and hands
  // them to the owning manager.
  class DeviceEventDelegate : public CLinqoraManager::DeviceEventCallback {
   public:
    explicit DeviceEventDelegate(LinqoraServiceManager* owner);

    // Makes or refreshes the device's record, then tells the listener.
    void OnDeviceArrived(CLinqoraDevice* device) override;
    // Tells the listener, then deletes the device's record.
    void OnDeviceLeft(CLinqoraDevice* device) override;

   private:
    LinqoraServiceManager* owner_;  // Not owned; outlives the delegate.
  };

  // |device_access| is not owned and must outlive the manager. Listening does
  // not start until StartListening.
  explicit LinqoraServiceManager(CLinqoraManager* device_access);
  // Stops the device events if listening was started, then deletes every
  // record. The listener is not called.
  ~LinqoraServiceManager() override;

  LinqoraServiceManager(const LinqoraServiceManager&) = delete;
  LinqoraServiceManager& operator=(const LinqoraServiceManager&) = delete;

  // iMobileDeviceManager (contracts in coffrel.h).
  bool Operation0() override;
  bool StartListening(DeviceListener* listener) override;
  int Operation2(void* unused) override;
  int QueryDeviceFlag(DeviceRecord* record) override;
  int StartBackup(DeviceRecord* record, const char* folder) override;
  int CancelBackup(DeviceRecord* record) override;
  bool Operation6(void* unused) override;
  DeviceRecord* GetDeviceRecord(CLinqoraDevice* device) override;
  int Operation8(void* unused) override;

  // Number of records held; for diagnostics and tests.
  size_t RecordCount();

 private:
  // Finds or makes the record under the device's identifier and copies every
  // device value into it; the backup path and argument are left alone.
  void RefreshRecord(CLinqoraDevice* device);
  void HandleDeviceArrived(CLinqoraDevice* device);
  void HandleDeviceLeft(CLinqoraDevice* device);
  // A record with the number of the visit it was made for. Numbers start at
  // 1 and never repeat, while a new record may well take the memory of one
  // deleted before it.
  struct HeldRecord {
    DeviceRecord record;
    uint64_t generation = 0;
  };

  // The number of |record| if it is the one held under its identifier, else
  // 0. Called with records_lock_ held.
  uint64_t GenerationOf(const DeviceRecord* record) const;

  // Stores |backup_path| into the record held under |device_id| if it is
  // still the one numbered |generation|: the device may have left, and come
  // back with a new record, while the backup ran.
  void StoreBackupPath(const std::string& device_id, uint64_t generation,
                       const std::string& backup_path);

  CLinqoraManager* const device_access_;
  std::atomic<DeviceListener*> listener_{nullptr};
  // Device events arrive on the device-access library's thread while the
  // caller reads records on its own; the lock guards the map and the records'
  // device values. It is never held while calling out to the listener or into
  // a device's backup, cancel or flag calls.
  std::mutex records_lock_;
  std::map<std::string, HeldRecord> records_;
  uint64_t last_generation_ = 0;  // guarded by records_lock_
  std::atomic<bool> listening_{false};
  std::atomic<bool> backup_running_{false};
  std::unique_ptr<DeviceEventDelegate> event_delegate_;
};

#endif  // BACKUP_LINQORA_SERVICE_MANAGER_H_
