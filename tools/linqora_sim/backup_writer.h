// Writes a simulated device backup shaped like a real one: "Info.plist",
// "Manifest.plist" and "Status.plist" as XML property lists and "Manifest.db"
// as an (empty) SQLite database. The texts are built apart from the file
// writing so they can be checked without touching disk.

#ifndef TOOLS_LINQORA_SIM_BACKUP_WRITER_H_
#define TOOLS_LINQORA_SIM_BACKUP_WRITER_H_

#include <cstdint>
#include <string>

#include "tools/linqora_sim/sim_settings.h"

namespace linqora_sim {

// What a simulated device tells about itself.
struct DeviceIdentity {
  std::string identifier;       // slot 0, also the backup sub-folder name
  std::string name;             // slot 2: the name the user gave the device
  std::string product_type;     // slot 3, e.g. "iPhone14,5"
  std::string product_version;  // slot 4: operating system version
  std::string serial_number;    // slot 5
  int64_t total_capacity = 0;   // slot 6: bytes
  int64_t free_capacity = 0;    // slot 7: bytes
  std::string device_class;     // slot 8: "iPhone"
  bool flag22 = false;          // slot 22
};

// Builds an XML property list whose root is one dictionary.
class PlistWriter {
 public:
  PlistWriter();
  void AddString(const std::string& key, const std::string& value);
  void AddBool(const std::string& key, bool value);
  void AddInteger(const std::string& key, int64_t value);
  // |iso_time| as "YYYY-MM-DDTHH:MM:SSZ".
  void AddDate(const std::string& key, const std::string& iso_time);
  // Opens a nested dictionary under |key|; close it with EndDict.
  void BeginDict(const std::string& key);
  void EndDict();
  // The finished document; the writer is spent afterwards.
  std::string Finish();

 private:
  void AddKey(const std::string& key);
  void AddLine(const std::string& line);
  std::string text_;
  int depth_ = 1;
};

// |text| with the five XML special characters replaced by entities.
std::string XmlEscape(const std::string& text);

// The three property lists of a backup made at |iso_time|.
std::string MakeInfoPlist(const DeviceIdentity& device, const std::string& iso_time);
std::string MakeManifestPlist(const DeviceIdentity& device, const std::string& iso_time);
std::string MakeStatusPlist(const std::string& backup_uuid, const std::string& iso_time);

// A valid SQLite database without tables: one 4096-byte page.
std::string MakeEmptySqliteDatabase();

// The current UTC time as "YYYY-MM-DDTHH:MM:SSZ".
std::string CurrentIsoTime();

// Writes the four files into |target_folder|, making it and any missing
// parent folders; |settings| may leave one file out or write it empty.
// Answers false when a folder or file cannot be written.
bool WriteBackupFiles(const std::string& target_folder, const DeviceIdentity& device,
                      const BackupSettings& settings);

}  // namespace linqora_sim

#endif  // TOOLS_LINQORA_SIM_BACKUP_WRITER_H_
