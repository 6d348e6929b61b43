// What the simulated device-access library simulates, read from environment
// variables of the process that loads it (see linqora_sim_manager.h for the
// list). Parsing is kept apart from the environment so it can be tested with
// plain tables; anything that does not parse falls back to its default.

#ifndef TOOLS_LINQORA_SIM_SIM_SETTINGS_H_
#define TOOLS_LINQORA_SIM_SIM_SETTINGS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace linqora_sim {

constexpr size_t kMaxDevices = 16;

// One step of the arrival and departure script.
struct ScriptStep {
  enum class Kind { kArrive, kLeave, kWait };
  Kind kind;
  size_t device;     // kArrive, kLeave: device index
  unsigned wait_ms;  // kWait
  bool operator==(const ScriptStep& other) const {
    return kind == other.kind && device == other.device && wait_ms == other.wait_ms;
  }
};

// The simulated devices and their script, taken when an event callback is
// registered.
struct DeviceSettings {
  size_t device_count = 1;
  std::vector<std::string> identifiers;  // one per device
  std::vector<std::string> names;        // one per device
  std::vector<bool> flags22;             // one per device
  std::vector<ScriptStep> script;
  unsigned repeat = 1;
};

// Where a finished backup writes its files.
enum class Destination {
  kDeviceFolder,  // <folder>/<identifier>/..., as a real device does
  kFolder,        // straight into <folder>, no sub-folder
  kNone,          // nothing written, success reported all the same
};

// How the next backup behaves, taken when a backup starts.
struct BackupSettings {
  unsigned duration_ms = 3000;
  Destination destination = Destination::kDeviceFolder;
  bool fail = false;         // the backup call answers kInjectedFailure
  std::string missing_file;  // this file of the four is not written
  std::string empty_file;    // this file of the four is written empty
};

// Parses a decimal count in [min, max]; |fallback| for anything else.
unsigned ParseCount(const std::string& text, unsigned min, unsigned max,
                    unsigned fallback);

// Splits |text| at commas, trimming blanks; no empty items.
std::vector<std::string> SplitList(const std::string& text);

// Parses the script: steps separated by blanks, commas or semicolons:
// "+N" device N arrives, "-N" device N leaves, "+*" and "-*" every device in
// order, "wait:MS" pauses. Steps naming a device at or beyond |device_count|
// and steps that do not parse are dropped.
std::vector<ScriptStep> ParseScript(const std::string& text, size_t device_count);

// The identifier of device |index| when none is configured: the shape of a
// recent device's identifier, 8 and 16 upper-case hex digits.
std::string DefaultIdentifier(size_t index);

// Fills DeviceSettings from the raw variable texts (empty when unset).
DeviceSettings ParseDeviceSettings(const std::string& devices,
                                   const std::string& identifiers,
                                   const std::string& names,
                                   const std::string& flags22,
                                   const std::string& script,
                                   const std::string& repeat);

// Fills BackupSettings from the raw variable texts (empty when unset).
// |fault| is "none", "backup-error", "missing:<file>" or "empty:<file>";
// |destination| is "device-folder", "folder" or "none".
BackupSettings ParseBackupSettings(const std::string& duration_ms,
                                   const std::string& destination,
                                   const std::string& fault);

// Reads the environment variables of the running process.
DeviceSettings ReadDeviceSettings();
BackupSettings ReadBackupSettings();

}  // namespace linqora_sim

#endif  // TOOLS_LINQORA_SIM_SIM_SETTINGS_H_
