/*
 * Exercises the backup writer at two levels: the property-list texts and the SQLite image are
 * checked as strings, and WriteBackupFiles runs against a real folder under the temporary
 * directory. The disk test writes a full backup, rewrites it with one file removed and one
 * emptied, and checks that a plain file in the way of a folder makes the write fail.
 */
#include "tools/linqora_sim/backup_writer.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "gtest/gtest.h"

namespace linqora_sim {
namespace {

DeviceIdentity TestIdentity() {
  DeviceIdentity device;
  device.identifier = "00008110-001A35E20C3A8000";
  // Holds &, ', < and > so that the device name has to be escaped.
  device.name = "Tom & Jerry's <phone>";
  device.product_type = "iPhone14,5";
  device.product_version = "17.4.1";
  device.serial_number = "F4GXK2QN7P0M";
  device.device_class = "iPhone";
  return device;
}

TEST(BackupWriterTest, PlistNestsAndEscapes) {
  PlistWriter plist;
  plist.AddString("Name", "a<b>&\"c'");
  plist.BeginDict("Inner");
  plist.AddBool("On", true);
  plist.AddInteger("Count", -12);
  // Finish closes "Inner" and then the root, so the expected tail has two tabs inside Inner, one
  // tab before its closing tag and none before the root's.
  const std::string text = plist.Finish();  // closes the open dictionary
  EXPECT_NE(std::string::npos, text.find("<string>a&lt;b&gt;&amp;&quot;c&apos;</string>"));
  EXPECT_NE(std::string::npos,
            text.find("\t<key>Inner</key>\n\t<dict>\n\t\t<key>On</key>\n\t\t<true/>\n"
                      "\t\t<key>Count</key>\n\t\t<integer>-12</integer>\n\t</dict>\n"
                      "</dict>\n</plist>\n"));
  EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
}

TEST(BackupWriterTest, PlistsCarryTheDevice) {
  const DeviceIdentity device = TestIdentity();
  const std::string info = MakeInfoPlist(device, "2024-05-01T10:00:00Z");
  EXPECT_NE(std::string::npos, info.find("<string>Tom &amp; Jerry&apos;s &lt;phone&gt;</string>"));
  EXPECT_NE(std::string::npos, info.find("<key>Unique Identifier</key>\n\t<string>" +
                                         device.identifier + "</string>"));
  EXPECT_NE(std::string::npos, info.find("<date>2024-05-01T10:00:00Z</date>"));
  const std::string manifest = MakeManifestPlist(device, "2024-05-01T10:00:00Z");
  // Two tabs here because the value sits inside the nested Lockdown dictionary; Info entries have
  // one.
  EXPECT_NE(std::string::npos, manifest.find("<key>UniqueDeviceID</key>\n\t\t<string>" +
                                             device.identifier + "</string>"));
  EXPECT_NE(std::string::npos,
            MakeStatusPlist("U", "2024-05-01T10:00:00Z").find("<string>finished</string>"));
}

TEST(BackupWriterTest, EmptySqliteDatabaseHeader) {
  const std::string db = MakeEmptySqliteDatabase();
  ASSERT_EQ(4096u, db.size());
  EXPECT_EQ(std::string("SQLite format 3\0", 16), db.substr(0, 16));
  // Bytes 16 and 17 hold 4096 big-endian; the later single-byte checks read the last byte of each
  // four-byte big-endian field.
  EXPECT_EQ('\x10', db[16]);  // page size 4096, big-endian
  EXPECT_EQ('\x00', db[17]);
  EXPECT_EQ('\x01', db[31]);  // one page
  EXPECT_EQ('\x04', db[47]);  // schema format 4
  EXPECT_EQ('\x01', db[59]);  // UTF-8
  EXPECT_EQ('\x0D', db[100]); // empty table leaf
}

// Answers an empty string both for a missing file and for an empty one, which is why Exists is
// used to tell them apart.
std::string ReadAll(const std::string& path) {
  std::string content;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file)
    return content;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    content.append(buffer, got);
  std::fclose(file);
  return content;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(BackupWriterTest, WritesFoldersAndInjectedGaps) {
  char base[MAX_PATH];
  GetTempPathA(MAX_PATH, base);
  // The process ID keeps parallel runs apart; none of the folders exist yet, so the first write
  // has to make three levels.
  const std::string root =
      std::string(base) + "linqora_sim_test_" + std::to_string(GetCurrentProcessId());
  const std::string target = root + "/nested/" + TestIdentity().identifier;

  BackupSettings settings;
  ASSERT_TRUE(WriteBackupFiles(target, TestIdentity(), settings));
  for (const char* name : {"Info.plist", "Manifest.plist", "Status.plist", "Manifest.db"})
    EXPECT_FALSE(ReadAll(target + "/" + name).empty()) << name;

  // Over the earlier backup: a missing file is really gone, an empty one empty.
  settings.missing_file = "Manifest.db";
  settings.empty_file = "Status.plist";
  ASSERT_TRUE(WriteBackupFiles(target, TestIdentity(), settings));
  // The earlier run wrote Manifest.db, so its absence shows the file was deleted rather than
  // merely skipped.
  EXPECT_FALSE(Exists(target + "/Manifest.db"));
  EXPECT_TRUE(Exists(target + "/Status.plist"));
  EXPECT_TRUE(ReadAll(target + "/Status.plist").empty());
  EXPECT_FALSE(ReadAll(target + "/Info.plist").empty());

  // A file standing where the folder should be.
  const std::string blocked = root + "/blocked";
  FILE* file = std::fopen(blocked.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  std::fclose(file);
  // MakeFolders finds that "blocked" is a file, not a folder, and gives up before any file is
  // written.
  EXPECT_FALSE(WriteBackupFiles(blocked + "/sub", TestIdentity(), BackupSettings()));

  // Manifest.db is left out because the second run deleted it; folders are removed innermost
  // first, each only once it is empty.
  for (const char* name : {"Info.plist", "Manifest.plist", "Status.plist"})
    DeleteFileA((target + "/" + name).c_str());
  RemoveDirectoryA(target.c_str());
  RemoveDirectoryA((root + "/nested").c_str());
  DeleteFileA(blocked.c_str());
  RemoveDirectoryA(root.c_str());
}

}  // namespace
}  // namespace linqora_sim
