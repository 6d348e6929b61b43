/*
 * Tests LinqoraServiceManager against a fake device-access library whose Arrive and Leave calls
 * drive the manager's event delegate on the test thread, while a recording listener keeps each
 * record and device it is handed. The fixture builds one manager over one fake access object and
 * one fake device named "DEVICE-1"; Attach starts listening and delivers an arrival, yielding the
 * record the listener got. Backup tests give the fake device an on_backup hook that writes files
 * into the device's sub-folder, then check the return value, the captured finish line on standard
 * output and the record's backup path. One test cancels a blocked backup from a second thread.
 */
#include "backup/linqora_service_manager.h"

#include <windows.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backup/testing/fake_linqora.h"
#include "backup/testing/test_support.h"
#include "gtest/gtest.h"

namespace {

using coffrel_test::FakeDevice;
using coffrel_test::FakeLinqoraManager;
using coffrel_test::RecordingListener;
using coffrel_test::StdoutCapture;
using coffrel_test::StdoutWriteCapture;
using coffrel_test::TempFolder;
using coffrel_test::WriteTextFile;

// Prefix of both finish lines; tests append "1" or "0" and the newline.
const char kFinishLine[] = "device backup finish,check file : ";

class LinqoraServiceManagerTest : public ::testing::Test {
 protected:
  LinqoraServiceManagerTest()
      : manager_(std::make_unique<LinqoraServiceManager>(&access_)), device_("DEVICE-1") {}

  // Listening started and the device arrived; its record.
  DeviceRecord* Attach(FakeDevice* device) {
    // Calling this more than once is harmless: after the first call StartListening only swaps in
    // the listener and returns true.
    manager_->StartListening(&listener_);
    access_.Arrive(device);
    // Null when the arrival reached no listener, which callers catch with ASSERT_NE before using
    // the record.
    return listener_.connected.empty() ? nullptr : listener_.connected.back();
  }

  // Members are destroyed in reverse order, so manager_ goes before access_ and the manager's
  // destructor can still call StopEvents on a live fake.
  FakeLinqoraManager access_;
  std::unique_ptr<LinqoraServiceManager> manager_;
  RecordingListener listener_;
  FakeDevice device_;
};

TEST_F(LinqoraServiceManagerTest, ArrivalFillsTheRecordAndTellsTheListener) {
  // False because listening had not started before this call; the delegate is registered once.
  EXPECT_FALSE(manager_->StartListening(&listener_));
  EXPECT_EQ(1, access_.register_calls());
  access_.Arrive(&device_);

  ASSERT_EQ(1u, listener_.connected.size());
  const DeviceRecord* record = listener_.connected[0];
  EXPECT_EQ(&device_, static_cast<FakeDevice*>(record->device));
  EXPECT_EQ("DEVICE-1", record->device_id);
  EXPECT_EQ("Test Phone", record->text2);
  EXPECT_EQ("iPhone14,5", record->text3);
  EXPECT_EQ("17.4.1", record->text4);
  EXPECT_EQ("SERIAL0001", record->text5);
  EXPECT_EQ(127989493760LL, record->number6);
  EXPECT_EQ(58341376000LL, record->number7);
  EXPECT_EQ("iPhone", record->text8);
  EXPECT_EQ(0, record->flag22);
  EXPECT_EQ("", record->backup_path);
  EXPECT_EQ(0, record->reserved);
  // A later lookup by device finds the record already in the map instead of making another.
  EXPECT_EQ(record, manager_->GetDeviceRecord(&device_));
  EXPECT_EQ(1u, manager_->RecordCount());
}

TEST_F(LinqoraServiceManagerTest, RecordWithoutDeviceRefusesEverything) {
  EXPECT_EQ(nullptr, manager_->GetDeviceRecord(nullptr));
  // Set before the first lookup so the test can see the flag copied into a record made without any
  // arrival.
  device_.flag22 = true;
  DeviceRecord* record = manager_->GetDeviceRecord(&device_);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(record, manager_->GetDeviceRecord(&device_));
  // Only the identifier, text 2 and the flag before the device has arrived.
  EXPECT_EQ(nullptr, record->device);
  EXPECT_EQ("DEVICE-1", record->device_id);
  EXPECT_EQ("Test Phone", record->text2);
  EXPECT_EQ(1, record->flag22);
  EXPECT_EQ("", record->text3);
  EXPECT_EQ(0, record->number6);

  TempFolder folder;
  StdoutCapture output;
  // The record has no device pointer, so each call returns -1 before asking the device; the cancel
  // is refused even earlier because no backup ever set the running mark.
  EXPECT_EQ(-1, manager_->StartBackup(record, folder.path().c_str()));
  EXPECT_EQ(-1, manager_->QueryDeviceFlag(record));
  EXPECT_EQ(-1, manager_->CancelBackup(record));
  EXPECT_EQ(0, device_.backup_calls.load());
  EXPECT_EQ(0, device_.cancel_calls.load());
  // No finish line: every refusal comes before a backup or check.
  EXPECT_EQ("", output.Take());
}

TEST_F(LinqoraServiceManagerTest, LeaveTellsTheListenerThenDeletesTheRecord) {
  DeviceRecord* record = Attach(&device_);
  ASSERT_NE(nullptr, record);
  access_.Leave(&device_);
  ASSERT_EQ(1u, listener_.disconnected.size());
  EXPECT_EQ(record, listener_.disconnected[0].first);
  EXPECT_EQ(&device_, static_cast<FakeDevice*>(listener_.disconnected[0].second));
  // The record was still whole inside the callback.
  EXPECT_EQ("DEVICE-1", listener_.disconnected_ids[0]);
  // Once the listener has returned, the record is erased from the map.
  EXPECT_EQ(0u, manager_->RecordCount());
}

TEST_F(LinqoraServiceManagerTest, LeaveOfAnUnknownDeviceStillReachesTheListener) {
  manager_->StartListening(&listener_);
  // The manager holds no record here, so GetDeviceRecord makes one only to hand it to the
  // listener; it is erased right after, and the count ends at 0.
  access_.Leave(&device_);
  ASSERT_EQ(1u, listener_.disconnected.size());
  EXPECT_EQ("DEVICE-1", listener_.disconnected_ids[0]);
  EXPECT_EQ(0u, manager_->RecordCount());
}

TEST_F(LinqoraServiceManagerTest, ArrivingAgainGivesAFreshRecord) {
  TempFolder folder;
  device_.on_backup = [&](const std::string& target, const std::string&) {
    const std::string path = target + "/DEVICE-1";
    coffrel_test::MakeFolder(path);
    for (const char* name : {"Manifest.db", "Info.plist", "Manifest.plist", "Status.plist"})
      WriteTextFile(path + "/" + name, "x");
    return 0;
  };
  DeviceRecord* record = Attach(&device_);
  ASSERT_NE(nullptr, record);
  StdoutCapture output;
  ASSERT_EQ(0, manager_->StartBackup(record, folder.path().c_str()));
  ASSERT_EQ(folder.path() + "/DEVICE-1", record->backup_path);

  // Leaving erases the record together with its backup path; the next arrival makes a new record
  // whose path starts empty, even if it takes the old one's memory.
  access_.Leave(&device_);
  access_.Arrive(&device_);
  ASSERT_EQ(2u, listener_.connected.size());
  EXPECT_EQ("", listener_.connected[1]->backup_path);
  EXPECT_EQ(&device_, static_cast<FakeDevice*>(listener_.connected[1]->device));
}

// A second arrival without a departure refreshes the record in place: what the
// caller put there and the last backup stay, the device's values and pointer
// are the new ones.
TEST_F(LinqoraServiceManagerTest, ArrivalWithoutDepartureRefreshesTheRecord) {
  DeviceRecord* record = Attach(&device_);
  ASSERT_NE(nullptr, record);
  record->backup_argument = "caller's argument";
  record->backup_path = "C:/backups/DEVICE-1";
  FakeDevice again("DEVICE-1");
  again.text2 = "Renamed Phone";
  again.text4 = "17.5";
  again.number7 = 42;
  again.flag22 = true;
  // Same identifier, so GetDeviceRecord finds the existing record and RefreshRecord overwrites
  // only the device values and pointer, leaving the caller's argument and path.
  access_.Arrive(&again);

  ASSERT_EQ(2u, listener_.connected.size());
  EXPECT_EQ(record, listener_.connected[1]);
  EXPECT_EQ(1u, manager_->RecordCount());
  EXPECT_EQ(&again, static_cast<FakeDevice*>(record->device));
  EXPECT_EQ("Renamed Phone", record->text2);
  EXPECT_EQ("17.5", record->text4);
  EXPECT_EQ(42, record->number7);
  EXPECT_EQ(1, record->flag22);
  EXPECT_EQ("caller's argument", record->backup_argument);
  EXPECT_EQ("C:/backups/DEVICE-1", record->backup_path);
}

// The result line reaches standard output in one write: another thread's
// output can come before or after it, never inside it.
TEST_F(LinqoraServiceManagerTest, FinishLineIsWrittenInOnePiece) {
  TempFolder folder;
  device_.on_backup = [&](const std::string& target, const std::string&) {
    // Only the folder is made and none of the four files, so the check fails and the "0" line is
    // the sole write.
    coffrel_test::MakeFolder(target + "/DEVICE-1");
    return 0;
  };
  DeviceRecord* record = Attach(&device_);
  ASSERT_NE(nullptr, record);
  // Captures each separate write to standard output, so a line split over two calls would show as
  // two entries.
  StdoutWriteCapture writes;
  EXPECT_EQ(-1, manager_->StartBackup(record, folder.path().c_str()));
  EXPECT_EQ(std::vector<std::string>{std::string(kFinishLine) + "0\n"}, writes.Take());
}

// Without a device-access library there is nothing to listen to: the call
// says listening has not started, and the manager stays usable.
TEST(LinqoraServiceManagerWithoutAccessTest, StartListeningAnswersFalse) {
  RecordingListener listener;
  // With a null access pointer StartListening stores the listener and returns false before
  // touching the listening flag, so every call answers false.
  LinqoraServiceManager manager(nullptr);
  EXPECT_FALSE(manager.StartListening(&listener));
  EXPECT_FALSE(manager.StartListening(&listener));
  EXPECT_EQ(0u, manager.RecordCount());
}

TEST_F(LinqoraServiceManagerTest, SecondStartListeningSwitchesListenerOnly) {
  RecordingListener second;
  EXPECT_FALSE(manager_->StartListening(&listener_));
  // True because listening was already on; only the listener pointer changes, so the arrival
  // reaches the second listener alone.
  EXPECT_TRUE(manager_->StartListening(&second));
  EXPECT_EQ(1, access_.register_calls());
  access_.Arrive(&device_);
  EXPECT_EQ(0u, listener_.connected.size());
  EXPECT_EQ(1u, second.connected.size());
}

TEST_F(LinqoraServiceManagerTest, DestructionStopsEventsOnlyWhenListening) {
  // This manager never listened, so its listening flag is false and the destructor skips
  // StopEvents.
  manager_.reset();
  EXPECT_EQ(0, access_.stop_calls());

  manager_ = std::make_unique<LinqoraServiceManager>(&access_);
  Attach(&device_);
  manager_.reset();
  EXPECT_EQ(1, access_.stop_calls());
  // Records go without a word to the listener.
  EXPECT_EQ(0u, listener_.disconnected.size());
}

TEST_F(LinqoraServiceManagerTest, FlagIsAskedAfreshEachTime) {
  DeviceRecord* record = Attach(&device_);
  ASSERT_NE(nullptr, record);
  // The arrival already asked the flag, once while making the record and once while refreshing it,
  // so the count is taken after Attach.
  const int calls_before = device_.flag_calls.load();
  EXPECT_EQ(0, manager_->QueryDeviceFlag(record));
  device_.flag22 = true;
  EXPECT_EQ(-1, manager_->QueryDeviceFlag(record));
  device_.flag22 = false;
  EXPECT_EQ(0, manager_->QueryDeviceFlag(record));
  // Each query calls GetFlag22 once and answers -1 whenever the flag is true.
  EXPECT_EQ(calls_before + 3, device_.flag_calls.load());
}

TEST_F(LinqoraServiceManagerTest, FixedAnswers) {
  EXPECT_TRUE(manager_->Operation0());
  EXPECT_EQ(0, manager_->Operation2(&device_));
  EXPECT_FALSE(manager_->Operation6(&device_));
  EXPECT_EQ(0, manager_->Operation8(&device_));
}

// One row of the outcome table of a backup: what the device does and writes,
// and what the caller gets.
struct BackupCase {
  // Used as the test-name suffix by the naming lambda in the instantiation.
  const char* name;
  int device_result;
  const char* skipped_file;  // not written
  const char* empty_file;    // written empty
  int expected;
  const char* expected_line;  // nullptr: no line at all
};

class StartBackupTest : public LinqoraServiceManagerTest,
                        public ::testing::WithParamInterface<BackupCase> {};

TEST_P(StartBackupTest, OutcomeLineAndBackupPath) {
  const BackupCase& c = GetParam();
  TempFolder folder;
  // The hook stands in for the device's backup: it fills the device's sub-folder, minus the
  // skipped file and with the empty one written empty, then reports device_result.
  device_.on_backup = [&](const std::string& target, const std::string&) {
    const std::string path = target + "/DEVICE-1";
    coffrel_test::MakeFolder(path);
    for (const char* name : {"Manifest.db", "Info.plist", "Manifest.plist", "Status.plist"}) {
      if (c.skipped_file && std::string(c.skipped_file) == name)
        continue;
      const bool empty = c.empty_file && std::string(c.empty_file) == name;
      WriteTextFile(path + "/" + name, empty ? "" : "backup data");
    }
    // A nonzero result makes StartBackup return -1 before the files are checked, so that row
    // expects no line at all.
    return c.device_result;
  };
  DeviceRecord* record = Attach(&device_);
  ASSERT_NE(nullptr, record);
  record->backup_argument = "caller's argument";
  // A placeholder path that must survive every outcome except success.
  record->backup_path = "earlier";

  StdoutCapture output;
  EXPECT_EQ(c.expected, manager_->StartBackup(record, folder.path().c_str()));
  const std::string line = output.Take();

  // The device gets the folder itself, not the device's sub-folder.
  EXPECT_EQ(folder.path(), device_.last_folder);
  EXPECT_EQ("caller's argument", device_.last_argument);
  EXPECT_EQ(c.expected_line ? std::string(kFinishLine) + c.expected_line + "\n" : "", line);
  // Only a complete backup replaces the path, with the folder plus "/DEVICE-1".
  EXPECT_EQ(c.expected == 0 ? folder.path() + "/DEVICE-1" : "earlier", record->backup_path);
  EXPECT_EQ("caller's argument", record->backup_argument);
}

// Rows: a complete backup, a device failure, and four checks that each lack one file or find it
// empty; each of the last four gets the "0" line and -1.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, StartBackupTest,
    ::testing::Values(BackupCase{"Complete", 0, nullptr, nullptr, 0, "1"},
                      BackupCase{"DeviceFails", 4, nullptr, nullptr, -1, nullptr},
                      BackupCase{"StatusPlistEmpty", 0, nullptr, "Status.plist", -1, "0"},
                      BackupCase{"ManifestDbMissing", 0, "Manifest.db", nullptr, -1, "0"},
                      BackupCase{"InfoPlistMissing", 0, "Info.plist", nullptr, -1, "0"},
                      BackupCase{"ManifestPlistEmpty", 0, nullptr, "Manifest.plist", -1, "0"}),
    [](const ::testing::TestParamInfo<BackupCase>& info) { return info.param.name; });

TEST_F(LinqoraServiceManagerTest, BackupRefusedWithoutCallingTheDevice) {
  const struct {
    const char* what;
    std::string identifier;
    std::string folder;
  } cases[] = {
      // Folder, "/" and identifier would need 4097 characters with the zero.
      {"overlong backup path", "DEVICE-1", std::string(4096 - 9, 'f')},
      // The backup path fits, "/Manifest.plist" after it does not.
      {"overlong file path", "DEVICE-1", std::string(4096 - 9 - 15, 'f')},
      {"identifier leaves the folder", "..", "C:/backups"},
      {"identifier with separator", "../../Windows", "C:/backups"},
  };
  for (const auto& c : cases) {
    FakeDevice device(c.identifier);
    RecordingListener listener;
    // Each pass re-points listening to its fresh listener without registering again.
    manager_->StartListening(&listener);
    access_.Arrive(&device);
    ASSERT_EQ(1u, listener.connected.size()) << c.what;
    StdoutCapture output;
    EXPECT_EQ(-1, manager_->StartBackup(listener.connected[0], c.folder.c_str())) << c.what;
    EXPECT_EQ(0, device.backup_calls.load()) << c.what;
    EXPECT_EQ("", output.Take()) << c.what;
    // Never marked running: a cancel finds nothing to cancel.
    EXPECT_EQ(-1, manager_->CancelBackup(listener.connected[0])) << c.what;
    // Leaving erases the record, so the next case starts from an empty map.
    access_.Leave(&device);
  }
  // The longest folder that still fits is handed to the device.
  device_.backup_result = 1;
  DeviceRecord* record = Attach(&device_);
  ASSERT_NE(nullptr, record);
  // 4071 characters plus "/DEVICE-1" make 4080, plus "/Manifest.plist" 4095, 4096 with the zero:
  // one fewer than the second refused case, so the device is called; its result 1 still makes the
  // call return -1.
  EXPECT_EQ(-1, manager_->StartBackup(record, std::string(4095 - 9 - 15, 'f').c_str()));
  EXPECT_EQ(1, device_.backup_calls.load());
}

TEST_F(LinqoraServiceManagerTest, CancelNeedsAStartedBackup) {
  DeviceRecord* record = Attach(&device_);
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(-1, manager_->CancelBackup(record));
  EXPECT_EQ(0, device_.cancel_calls.load());

  // A failed backup leaves the mark, so the device is asked and answers.
  device_.backup_result = 3;
  TempFolder folder;
  // StartBackup sets the running mark before calling the device and leaves it set when the device
  // fails.
  EXPECT_EQ(-1, manager_->StartBackup(record, folder.path().c_str()));
  // The mark lets the cancel through; the device's own answer comes back unchanged.
  EXPECT_EQ(7, manager_->CancelBackup(record));
  EXPECT_EQ(1, device_.cancel_calls.load());
  // The cancel cleared the mark.
  EXPECT_EQ(-1, manager_->CancelBackup(record));
  EXPECT_EQ(1, device_.cancel_calls.load());
}

TEST_F(LinqoraServiceManagerTest, CancelAfterAFinishedBackupStillAsksTheDevice) {
  TempFolder folder;
  device_.on_backup = [&](const std::string& target, const std::string&) {
    const std::string path = target + "/DEVICE-1";
    coffrel_test::MakeFolder(path);
    for (const char* name : {"Manifest.db", "Info.plist", "Manifest.plist", "Status.plist"})
      WriteTextFile(path + "/" + name, "x");
    return 0;
  };
  DeviceRecord* record = Attach(&device_);
  ASSERT_NE(nullptr, record);
  StdoutCapture output;
  // A successful backup also leaves the mark set; only CancelBackup clears it.
  ASSERT_EQ(0, manager_->StartBackup(record, folder.path().c_str()));
  device_.cancel_result = -9;
  EXPECT_EQ(-9, manager_->CancelBackup(record));
  EXPECT_EQ(1, device_.cancel_calls.load());
}

// One running mark serves the whole manager: a backup started on one device
// lets a cancel through for another, which asks that other device and clears
// the mark for both.
TEST_F(LinqoraServiceManagerTest, RunningMarkIsSharedByAllDevices) {
  FakeDevice other("DEVICE-2");
  other.cancel_result = 5;
  DeviceRecord* first = Attach(&device_);
  access_.Arrive(&other);
  ASSERT_EQ(2u, listener_.connected.size());
  DeviceRecord* second = listener_.connected[1];
  // No backup has run yet, so the mark is clear and the cancel is refused.
  EXPECT_EQ(-1, manager_->CancelBackup(second));

  device_.backup_result = 3;  // fails, and leaves the mark set
  TempFolder folder;
  EXPECT_EQ(-1, manager_->StartBackup(first, folder.path().c_str()));
  // The mark set by the first device's failed backup lets this cancel reach the other device, and
  // the cancel then clears it.
  EXPECT_EQ(5, manager_->CancelBackup(second));
  EXPECT_EQ(1, other.cancel_calls.load());
  // Refused because the other device's cancel cleared the one mark, so the first device is never
  // asked.
  EXPECT_EQ(-1, manager_->CancelBackup(first));
  EXPECT_EQ(0, device_.cancel_calls.load());
}

TEST_F(LinqoraServiceManagerTest, CancelFromAnotherThreadEndsABlockedBackup) {
  device_.BlockUntilCancelled(5);
  DeviceRecord* record = Attach(&device_);
  ASSERT_NE(nullptr, record);
  TempFolder folder;
  StdoutCapture output;
  int backup_result = 0;
  std::thread backup([&] { backup_result = manager_->StartBackup(record, folder.path().c_str()); });
  // Waits at most ten seconds for the fake to enter its backup; by then StartBackup has set the
  // running mark, so the cancel below is not refused.
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(device_.backup_entered(), 10000));
  EXPECT_EQ(7, manager_->CancelBackup(record));
  backup.join();
  // The backup ended with a nonzero result, so StartBackup returned -1 without checking files,
  // writing a line or storing a path.
  EXPECT_EQ(-1, backup_result);
  EXPECT_EQ("", output.Take());
  EXPECT_EQ("", record->backup_path);
}

// The device reports success although it left while backing up, and a device
// arrived meanwhile: another one, or the same one again. The new record may
// well take the freed one's memory; the finished backup must not be written
// into it, nor into any record.
TEST_F(LinqoraServiceManagerTest, DeviceLeavingDuringBackupLeavesNewRecordsAlone) {
  FakeDevice other("DEVICE-2");
  // Two passes: a different device arrives during the backup, or DEVICE-1 itself comes back.
  for (FakeDevice* arriving : {&other, &device_}) {
    SCOPED_TRACE(arriving->identifier);
    TempFolder folder;
    DeviceRecord* record = Attach(&device_);
    ASSERT_NE(nullptr, record);
    device_.on_backup = [&](const std::string& target, const std::string&) {
      const std::string path = target + "/DEVICE-1";
      coffrel_test::MakeFolder(path);
      for (const char* name : {"Manifest.db", "Info.plist", "Manifest.plist", "Status.plist"})
        WriteTextFile(path + "/" + name, "x");
      // Leaving inside the backup erases the record StartBackup read from; the arrival then makes
      // a new record, which for DEVICE-1 carries a higher generation.
      access_.Leave(&device_);
      access_.Arrive(arriving);
      return 0;
    };
    StdoutCapture output;
    // The files are whole, so the call succeeds with the "1" line; StoreBackupPath then finds
    // either no DEVICE-1 record or one with another generation, and stores nothing.
    EXPECT_EQ(0, manager_->StartBackup(record, folder.path().c_str()));
    EXPECT_EQ(std::string(kFinishLine) + "1\n", output.Take());
    ASSERT_EQ(1u, manager_->RecordCount());
    EXPECT_EQ("", listener_.connected.back()->backup_path);
    EXPECT_EQ("", manager_->GetDeviceRecord(arriving)->backup_path);
    // Leaves the map empty so the next pass starts from a single fresh attach.
    access_.Leave(arriving);
  }
}

}  // namespace
