// The simulated device-access library "Linqora.dll": a stand-in for the real
// one that lets the backup library and a main application be developed and
// tested without a phone. It is a development part and never ships.
//
// Configuration: environment variables of the process that loads it. The
// device set and the script are read each time an event callback is
// registered; the backup settings each time a backup starts. Values that do
// not parse fall back to their defaults.
//
//   LINQORA_SIM_DEVICES       number of simulated devices, 0 to 16 (default 1)
//   LINQORA_SIM_DEVICE_IDS    comma-separated identifiers, one per device
//                             (default "00008110-001A35E20C3A8000", ...8001, ...)
//   LINQORA_SIM_DEVICE_NAMES  comma-separated device names (slot 2)
//                             (default "Simulated iPhone 1", ...)
//   LINQORA_SIM_FLAG22        "0" or "1": the device flag of slot 22, for
//                             every device or as a per-device list (default 0)
//   LINQORA_SIM_SCRIPT        arrival and departure script, played on the
//                             simulator's own thread after registration:
//                             "+N" device N arrives, "-N" it leaves, "+*" and
//                             "-*" all devices, "wait:MS" pauses; separated by
//                             blanks, commas or semicolons (default "+*").
//                             Arrival of a present device and departure of an
//                             absent one are skipped.
//   LINQORA_SIM_REPEAT        how many times the script is played (default 1)
//   LINQORA_SIM_BACKUP_MS     how long a backup (slot 20) takes (default 3000)
//   LINQORA_SIM_DESTINATION   "device-folder" (default): the backup goes into
//                             <folder>/<identifier>; "folder": straight into
//                             <folder>; "none": nothing written, 0 answered
//   LINQORA_SIM_FAULT         "none" (default); "backup-error": the backup
//                             answers -5 and writes nothing; "missing:<file>"
//                             or "empty:<file>" for one of "Manifest.db",
//                             "Info.plist", "Manifest.plist", "Status.plist"
//
// Device values: slot 0 identifier, 2 name, 3 product type "iPhone14,5",
// 4 system version "17.4.1", 5 serial number, 6 capacity and 7 free space in
// bytes, 8 device class "iPhone", 22 the configured flag. A backup cancelled
// through slot 21 ends at once with -2; slot 21 answers 0 when it stopped a
// running backup and -1 when none was running.

#ifndef TOOLS_LINQORA_SIM_LINQORA_SIM_MANAGER_H_
#define TOOLS_LINQORA_SIM_LINQORA_SIM_MANAGER_H_

#include <memory>
#include <mutex>
#include <vector>

#include "backup/linqora/linqora.h"
#include "tools/linqora_sim/sim_device.h"
#include "tools/linqora_sim/sim_settings.h"

namespace linqora_sim {

class ScriptRun;

class LinqoraSimManager : public CLinqoraManager {
 public:
  // The process-wide simulator; never destroyed, so its devices stay valid
  // for as long as anybody may hold them.
  static LinqoraSimManager* Instance();

  // Stops any earlier script, makes the configured devices afresh and starts
  // playing the script to |callback| on a new thread.
  void RegisterEventCallback(DeviceEventCallback* callback) override;
  void Reserved1() override {}
  // Once this returns, no event reaches the callback. Safe from inside an
  // event callback and while the calling library unloads: it never waits for
  // the script thread to end, only (up to five seconds) for an event being
  // delivered on it to return.
  void StopEvents() override;

 private:
  LinqoraSimManager() = default;

  std::mutex lock_;
  std::shared_ptr<ScriptRun> current_run_;  // guarded by lock_
  // Every device ever handed out; never freed (see Instance).
  std::vector<std::unique_ptr<SimDevice>> devices_;  // guarded by lock_
};

}  // namespace linqora_sim

#endif  // TOOLS_LINQORA_SIM_LINQORA_SIM_MANAGER_H_
