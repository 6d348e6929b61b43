/*
 * Table-driven checks of the settings parsers, with literal texts in place of environment
 * variables. They cover count parsing and its fallback, script tokens and which ones are dropped,
 * filling every device with given or default values, and backup settings with their defaults and
 * the limit on fault file names.
 */
#include "tools/linqora_sim/sim_settings.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace linqora_sim {
namespace {

using Kind = ScriptStep::Kind;

TEST(SimSettingsTest, CountsFallBackOutsideTheirRange) {
  const struct {
    const char* text;
    unsigned expected;
  } cases[] = {{"3", 3}, {" 16 ", 16}, {"0", 0}, {"17", 1}, {"-1", 1},
               {"2x", 1}, {"", 1}, {"99999999999", 1}};
  // With range 0..16 and fallback 1: "17" is above max, "-1" and "2x" contain non-digits, and
  // "99999999999" has eleven digits, so it is rejected before conversion.
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, ParseCount(c.text, 0, 16, 1)) << c.text;
}

TEST(SimSettingsTest, ScriptSteps) {
  const struct {
    const char* text;
    std::vector<ScriptStep> expected;
  } cases[] = {
      {"+0", {{Kind::kArrive, 0, 0}}},
      {"+* wait:250;-1", {{Kind::kArrive, 0, 0}, {Kind::kArrive, 1, 0},
                           {Kind::kWait, 0, 250}, {Kind::kLeave, 1, 0}}},
      {"-*", {{Kind::kLeave, 0, 0}, {Kind::kLeave, 1, 0}}},
      // Devices beyond the count and unknown tokens are dropped.
      {"+2, +1, hop, wait:x, +, 7", {{Kind::kArrive, 1, 0}}},
      {"", {}},
  };
  // Every case uses two devices, so "+2" in the fourth case is past the count while "+1" is kept.
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, ParseScript(c.text, 2)) << c.text;
}

TEST(SimSettingsTest, DeviceSettingsFillEveryDevice) {
  // Three devices with two identifiers, one name and two flags exercise the padding, and repeat
  // "x" falls back to 1.
  const DeviceSettings settings =
      ParseDeviceSettings("3", "AAA, BBB", "First", "1,0", "", "x");
  ASSERT_EQ(3u, settings.device_count);
  EXPECT_EQ((std::vector<std::string>{"AAA", "BBB", DefaultIdentifier(2)}), settings.identifiers);
  EXPECT_EQ((std::vector<std::string>{"First", "Simulated iPhone 2", "Simulated iPhone 3"}),
            settings.names);
  // The last flag covers the devices without one.
  EXPECT_EQ((std::vector<bool>{true, false, false}), settings.flags22);
  // No script: every device arrives.
  EXPECT_EQ(3u, settings.script.size());
  EXPECT_EQ(1u, settings.repeat);
  // The base value plus index 2, printed as hex, ends in 8002.
  EXPECT_EQ("00008110-001A35E20C3A8002", DefaultIdentifier(2));
}

TEST(SimSettingsTest, BackupSettings) {
  // All-empty texts give every default.
  BackupSettings settings = ParseBackupSettings("", "", "");
  EXPECT_EQ(3000u, settings.duration_ms);
  EXPECT_EQ(Destination::kDeviceFolder, settings.destination);
  EXPECT_FALSE(settings.fail);
  EXPECT_EQ("", settings.missing_file);

  settings = ParseBackupSettings("20", "none", "backup-error");
  EXPECT_EQ(20u, settings.duration_ms);
  EXPECT_EQ(Destination::kNone, settings.destination);
  EXPECT_TRUE(settings.fail);

  settings = ParseBackupSettings("0", "folder", "missing:Manifest.db");
  EXPECT_EQ(0u, settings.duration_ms);
  EXPECT_EQ(Destination::kFolder, settings.destination);
  EXPECT_EQ("Manifest.db", settings.missing_file);

  settings = ParseBackupSettings("", "", "empty:Status.plist");
  EXPECT_EQ("Status.plist", settings.empty_file);
  // Only the four backup files can be left out.
  settings = ParseBackupSettings("", "elsewhere", "missing:../../boot.ini");
  // The path-like name fails the file-name check, so no missing file is recorded.
  EXPECT_EQ("", settings.missing_file);
  // The unknown destination "elsewhere" also keeps the default.
  EXPECT_EQ(Destination::kDeviceFolder, settings.destination);
}

}  // namespace
}  // namespace linqora_sim
