// The device-access library "Linqora.dll" as the backup library sees it: the
// one export and the virtual tables of the objects it hands out.
//
// The library is built separately, so the only thing that matters here is the
// position of each virtual function in its table. Every slot the backup
// library calls sits at its fixed number; the slots in between are declared as
// placeholders so that the numbering stays right. The placeholders are never
// called by the backup library; an implementation may give them any meaning.
//
// Standard-library narrow strings cross this boundary by value and by
// reference, so both sides must be built with the same compiler and C++
// runtime (here: MinGW-w64 i686 g++, libstdc++, msvcrt heap).
//
// Threading: device events are delivered on the device-access library's own
// thread. A device's backup (slot 20) blocks its caller; its cancel (slot 21)
// is meant to be called from another thread meanwhile.

#ifndef BACKUP_LINQORA_LINQORA_H_
#define BACKUP_LINQORA_LINQORA_H_

#include <cstdint>
#include <string>

// One attached iPhone or iPad. Owned by the device-access library; a pointer
// stays valid at least until the device-left event for it has returned.
class CLinqoraDevice {
 public:
  // Slot 0: the device identifier. Names the device's backup sub-folder.
  virtual std::string GetIdentifier() = 0;
  // Slot 1: not used by the backup library.
  virtual void Reserved1() = 0;
  // Slots 2 to 5: descriptive texts, copied into the device record as they are.
  virtual std::string GetText2() = 0;
  virtual std::string GetText3() = 0;
  virtual std::string GetText4() = 0;
  virtual std::string GetText5() = 0;
  // Slots 6 and 7: descriptive numbers, copied into the device record.
  virtual int64_t GetNumber6() = 0;
  virtual int64_t GetNumber7() = 0;
  // Slot 8: a descriptive text, copied into the device record.
  virtual std::string GetText8() = 0;
  // Slots 9 to 19: not used by the backup library.
  virtual void Reserved9() = 0;
  virtual void Reserved10() = 0;
  virtual void Reserved11() = 0;
  virtual void Reserved12() = 0;
  virtual void Reserved13() = 0;
  virtual void Reserved14() = 0;
  virtual void Reserved15() = 0;
  virtual void Reserved16() = 0;
  virtual void Reserved17() = 0;
  virtual void Reserved18() = 0;
  virtual void Reserved19() = 0;
  // Slot 20: runs a full backup into the sub-folder named by the identifier
  // inside |folder|; |argument| is passed through from the device record.
  // Blocks until the backup has ended. 0 means the backup was written.
  virtual int Backup(const std::string& folder, const std::string& argument) = 0;
  // Slot 21: asks a running backup to end early; the result is the device's own.
  virtual int CancelBackup() = 0;
  // Slot 22: a device flag, copied into the record and asked afresh by
  // the manager's flag query.
  virtual bool GetFlag22() = 0;

 protected:
  // Not deleted through this interface: the device-access library owns devices.
  ~CLinqoraDevice() = default;
};

// The device-access library's manager, a process-wide object it owns.
class CLinqoraManager {
 public:
  // Receiver of device arrival and departure, implemented by the backup
  // library. Both calls come on the device-access library's thread.
  class DeviceEventCallback {
   public:
    // Slot 0: |device| was attached.
    virtual void OnDeviceArrived(CLinqoraDevice* device) = 0;
    // Slot 1: |device| was removed; the pointer is valid until this returns.
    virtual void OnDeviceLeft(CLinqoraDevice* device) = 0;

   protected:
    ~DeviceEventCallback() = default;
  };

  // Slot 0: starts delivering device events to |callback| (not owned; it must
  // stay alive until StopEvents has returned).
  virtual void RegisterEventCallback(DeviceEventCallback* callback) = 0;
  // Slot 1: not used by the backup library.
  virtual void Reserved1() = 0;
  // Slot 2: stops delivering events; once it returns no callback runs.
  virtual void StopEvents() = 0;

 protected:
  ~CLinqoraManager() = default;
};

// The library's one import: its manager, owned by the library. Never null in
// a working installation (the backup library does not test it).
extern "C" CLinqoraManager* GetLinqoraManager();

#endif  // BACKUP_LINQORA_LINQORA_H_
