/*
 * Turns the raw texts of the simulator's environment variables into DeviceSettings and
 * BackupSettings. Small helpers do the lexing: trimming, strict decimal parsing, comma lists and
 * script tokens. The Parse functions combine them and put in a default wherever a text is empty,
 * out of range or malformed, so parsing as a whole never fails. ReadDeviceSettings and
 * ReadBackupSettings only fetch the variables through ReadVariable and pass the texts to the
 * parsers.
 */
#include "tools/linqora_sim/sim_settings.h"

#include <windows.h>

#include <cstdio>

namespace linqora_sim {

namespace {

// A text made only of blanks trims to empty, which the parsers treat like an unset variable.
std::string Trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos)
    return std::string();
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

// Parses all of |text| as a decimal number no larger than |max|.
bool ParseDecimal(const std::string& text, unsigned max, unsigned* value) {
  // The ten-digit cap keeps the running value far inside unsigned long long, so the loop needs no
  // overflow check. Signs and blanks are rejected here, for example "-1".
  if (text.empty() || text.size() > 10)
    return false;
  unsigned long long result = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    result = result * 10 + static_cast<unsigned>(c - '0');
  }
  // The range check runs only after all digits are read: "4294967296" passes the loop and then
  // fails here for any unsigned max.
  if (result > max)
    return false;
  *value = static_cast<unsigned>(result);
  return true;
}

std::vector<std::string> SplitScript(const std::string& text) {
  std::vector<std::string> tokens;
  std::string current;
  for (char c : text) {
    // Runs of separators collapse, so "+0,, ;-1" yields just two tokens.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';') {
      if (!current.empty())
        tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty())
    tokens.push_back(current);
  return tokens;
}

bool IsBackupFileName(const std::string& name) {
  return name == "Manifest.db" || name == "Info.plist" ||
         name == "Manifest.plist" || name == "Status.plist";
}

std::string ReadVariable(const char* name) {
  char buffer[32768];
  const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof(buffer));
  // Unset (0) and too long (length >= size) both read as unset.
  if (length == 0 || length >= sizeof(buffer))
    return std::string();
  return std::string(buffer, length);
}

}  // namespace

// Trimming comes first, so " 16 " reads as 16. A value below min, such as repeat "0" with min 1,
// gives the fallback.
unsigned ParseCount(const std::string& text, unsigned min, unsigned max,
                    unsigned fallback) {
  unsigned value;
  if (!ParseDecimal(Trim(text), max, &value) || value < min)
    return fallback;
  return value;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t start = 0;
  // Going one past the last comma picks up the tail. Empty pieces are dropped, so "a,,b," gives
  // {a, b} and empty text gives no items.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos)
      comma = text.size();
    std::string item = Trim(text.substr(start, comma - start));
    if (!item.empty())
      items.push_back(item);
    start = comma + 1;
  }
  return items;
}

std::vector<ScriptStep> ParseScript(const std::string& text, size_t device_count) {
  std::vector<ScriptStep> steps;
  for (const std::string& token : SplitScript(text)) {
    // A wait is capped at 24 hours in milliseconds. A "wait:" step with a bad or too large number
    // is dropped rather than read as zero.
    if (token.compare(0, 5, "wait:") == 0) {
      unsigned ms;
      if (ParseDecimal(token.substr(5), 24u * 3600u * 1000u, &ms))
        steps.push_back({ScriptStep::Kind::kWait, 0, ms});
      continue;
    }
    // Tokens that don't start with + or -, and a bare sign, are skipped, for example "hop", "7"
    // and "+".
    if (token.size() < 2 || (token[0] != '+' && token[0] != '-'))
      continue;
    const ScriptStep::Kind kind =
        token[0] == '+' ? ScriptStep::Kind::kArrive : ScriptStep::Kind::kLeave;
    const std::string target = token.substr(1);
    // A * expands to one step per device, in index order, using the device count known at parse
    // time.
    if (target == "*") {
      for (size_t i = 0; i < device_count; ++i)
        steps.push_back({kind, i, 0});
      continue;
    }
    unsigned index;
    // Indices are first capped at kMaxDevices and then checked against the real count, so with two
    // devices both "+2" and "+16" are dropped.
    if (ParseDecimal(target, kMaxDevices, &index) && index < device_count)
      steps.push_back({kind, index, 0});
  }
  return steps;
}

std::string DefaultIdentifier(size_t index) {
  char text[32];
  // Adds the index to the base value and prints the sum as 16 upper-case hex digits, so index 2
  // ends in 8002.
  std::snprintf(text, sizeof(text), "00008110-%016llX",
                0x001A35E20C3A8000ULL + static_cast<unsigned long long>(index));
  return text;
}

DeviceSettings ParseDeviceSettings(const std::string& devices,
                                   const std::string& identifiers,
                                   const std::string& names,
                                   const std::string& flags22,
                                   const std::string& script,
                                   const std::string& repeat) {
  DeviceSettings settings;
  // Zero devices is accepted; text that doesn't parse gives one device.
  settings.device_count = ParseCount(devices, 0, kMaxDevices, 1);
  const std::vector<std::string> given_ids = SplitList(identifiers);
  const std::vector<std::string> given_names = SplitList(names);
  const std::vector<std::string> given_flags = SplitList(flags22);
  // Each per-device list gets exactly device_count entries: shorter configured lists are padded
  // with defaults and extra entries are ignored.
  for (size_t i = 0; i < settings.device_count; ++i) {
    settings.identifiers.push_back(i < given_ids.size() ? given_ids[i]
                                                        : DefaultIdentifier(i));
    settings.names.push_back(i < given_names.size()
                                 ? given_names[i]
                                 : "Simulated iPhone " + std::to_string(i + 1));
    // One flag applies to every device; a list gives one per device and its
    // last entry covers the rest.
    bool flag = false;
    if (!given_flags.empty())
      flag = given_flags[i < given_flags.size() ? i : given_flags.size() - 1] == "1";
    settings.flags22.push_back(flag);
  }
  // An empty or blank script becomes "+*", so by default every device arrives once.
  settings.script = ParseScript(Trim(script).empty() ? "+*" : script,
                                settings.device_count);
  // Repeat must lie in 1..1000000; 0 or junk plays the script once.
  settings.repeat = ParseCount(repeat, 1, 1000000, 1);
  return settings;
}

BackupSettings ParseBackupSettings(const std::string& duration_ms,
                                   const std::string& destination,
                                   const std::string& fault) {
  BackupSettings settings;
  // A duration of 0 is allowed and makes the backup's wait end at once; junk gives 3000 ms.
  settings.duration_ms = ParseCount(duration_ms, 0, 24u * 3600u * 1000u, 3000);
  const std::string where = Trim(destination);
  // Any other text, including "device-folder", keeps the default kDeviceFolder.
  if (where == "folder")
    settings.destination = Destination::kFolder;
  else if (where == "none")
    settings.destination = Destination::kNone;
  const std::string what = Trim(fault);
  // At most one fault is set; unknown text such as "none" sets nothing.
  if (what == "backup-error") {
    settings.fail = true;
  } else if (what.compare(0, 8, "missing:") == 0 && IsBackupFileName(what.substr(8))) {
    settings.missing_file = what.substr(8);
  } else if (what.compare(0, 6, "empty:") == 0 && IsBackupFileName(what.substr(6))) {
    settings.empty_file = what.substr(6);
  }
  return settings;
}

DeviceSettings ReadDeviceSettings() {
  // The variables are read again on every call, so the result reflects the environment at call
  // time.
  return ParseDeviceSettings(
      ReadVariable("LINQORA_SIM_DEVICES"), ReadVariable("LINQORA_SIM_DEVICE_IDS"),
      ReadVariable("LINQORA_SIM_DEVICE_NAMES"), ReadVariable("LINQORA_SIM_FLAG22"),
      ReadVariable("LINQORA_SIM_SCRIPT"), ReadVariable("LINQORA_SIM_REPEAT"));
}

BackupSettings ReadBackupSettings() {
  return ParseBackupSettings(ReadVariable("LINQORA_SIM_BACKUP_MS"),
                             ReadVariable("LINQORA_SIM_DESTINATION"),
                             ReadVariable("LINQORA_SIM_FAULT"));
}

}  // namespace linqora_sim
