// The interface "Coffrel.dll" offers the product's main application.
//
// The main application is built separately, so everything in this header is a
// binary contract: the order of the virtual functions (their slots) and the
// order, types and offsets of DeviceRecord's fields must not change. Build the
// caller with the same compiler and C++ runtime as the library (MinGW-w64 i686
// g++ with libstdc++): records hold standard-library strings.
//
// Use:
//   1. iMobileDeviceManager* manager = GetCoffrel();
//   2. manager->StartListening(&listener);  // device events start here
//   3. In DeviceConnected(record): read the record, optionally fill
//      record->backup_argument, then (on any thread)
//      manager->StartBackup(record, folder), which blocks for the whole backup.
//   4. manager->CancelBackup(record) from another thread ends it early.
//   5. In DeviceDisconnected(record, device): drop the record pointer; the
//      record is deleted as soon as the callback returns.
//   6. ReleaseCoffrel() when done (it does nothing; the manager lives until
//      the library is unloaded).
// Device events arrive on the device-access library's own thread.

#ifndef BACKUP_PUBLIC_COFFREL_H_
#define BACKUP_PUBLIC_COFFREL_H_

#include <cstdint>
#include <string>

// A device object of the device-access library; opaque to the caller.
class CLinqoraDevice;

// What the library knows about one attached device. Owned by the library.
struct DeviceRecord {
  std::string text2;            // the device's descriptive text 2
  std::string text8;            // the device's descriptive text 8
  std::string device_id;        // the device identifier; names its backup folder
  std::string text3;            // descriptive texts 3 to 5
  std::string text4;
  std::string text5;
  int64_t number6 = 0;          // descriptive numbers 6 and 7
  int64_t number7 = 0;
  int32_t flag22 = 0;           // the device flag (0 or 1) as read on arrival
  std::string backup_path;      // folder of the last complete backup, or empty
  std::string backup_argument;  // passed to the device's backup call; the
                                // library never writes it, the caller may
  CLinqoraDevice* device = nullptr;  // null until the device's arrival is handled
  int32_t reserved = 0;         // always 0
};

// The caller's receiver of device arrival and departure. Called on the
// device-access library's thread; results are ignored.
class DeviceListener {
 public:
  // Slots 0 and 1: never called by the library.
  virtual void ListenerReserved0() {}
  virtual void ListenerReserved1() {}
  // Slot 2: a device arrived; |record| is complete and stays valid until
  // DeviceDisconnected for it has returned.
  virtual int DeviceConnected(DeviceRecord* record) = 0;
  // Slot 3: |device| was removed. |record| is deleted when this returns.
  virtual int DeviceDisconnected(DeviceRecord* record, CLinqoraDevice* device) = 0;

 protected:
  ~DeviceListener() = default;
};

// The library's device manager. Every result of -1 means failure.
class iMobileDeviceManager {
 public:
  // Slot 0: always true.
  virtual bool Operation0() = 0;
  // Slot 1: routes device events to |listener| (not owned; replaces an earlier
  // one). Answers whether listening had already been started before this call:
  // false for the first call, true afterwards.
  virtual bool StartListening(DeviceListener* listener) = 0;
  // Slot 2: always 0.
  virtual int Operation2(void* unused) = 0;
  // Slot 3: -1 when |record| has no device or the device's flag is set now,
  // 0 when the flag is clear.
  virtual int QueryDeviceFlag(DeviceRecord* record) = 0;
  // Slot 4: backs up the record's device into |folder| (zero-terminated) and
  // checks that the device's sub-folder holds a complete backup. Blocks until
  // done. 0 on success, with record->backup_path naming the backup folder;
  // -1 on any failure, backup_path unchanged. Writes one line to standard
  // output when the device reports a finished backup.
  virtual int StartBackup(DeviceRecord* record, const char* folder) = 0;
  // Slot 5: asks the record's device to stop a running backup. -1 when no
  // backup was started or the record has no device; otherwise the device's
  // answer.
  virtual int CancelBackup(DeviceRecord* record) = 0;
  // Slot 6: always false.
  virtual bool Operation6(void* unused) = 0;
  // Slot 7: the record of |device|, made (without its device pointer) if the
  // device is not known yet; null for a null device.
  virtual DeviceRecord* GetDeviceRecord(CLinqoraDevice* device) = 0;
  // Slot 8: always 0.
  virtual int Operation8(void* unused) = 0;

 protected:
  // Slot 9. The manager belongs to the library: callers never delete it.
  virtual ~iMobileDeviceManager() = default;
};

extern "C" {
// The process-wide device manager; the same pointer on every call.
iMobileDeviceManager* GetCoffrel();
// Does nothing; present for symmetry with GetCoffrel.
void ReleaseCoffrel();
}

#endif  // BACKUP_PUBLIC_COFFREL_H_
