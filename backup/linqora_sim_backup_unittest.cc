// The manager driven by the simulated device-access library, loaded as the
// real one would be: events on the simulator's thread, backups written to
// disk, faults injected through its environment variables.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "backup/linqora/linqora.h"
#include "backup/linqora_service_manager.h"
#include "backup/testing/test_support.h"
#include "gtest/gtest.h"

namespace {

using coffrel_test::ReadTextFile;
using coffrel_test::RecordingListener;
using coffrel_test::SetVariable;
using coffrel_test::StdoutCapture;
using coffrel_test::TempFolder;

// Prefix of the one line StartBackup prints when the device reports a finished backup. The tests
// expect it to be followed by the device's reported result and a newline.
const char kFinishLine[] = "device backup finish,check file : ";

class SimulatedBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Environment variables belong to the whole process, so every simulator variable is cleared
    // first. This stops a fault or script set by an earlier test from reaching this one.
    for (const char* name :
         {"LINQORA_SIM_DEVICES", "LINQORA_SIM_DEVICE_IDS", "LINQORA_SIM_DEVICE_NAMES",
          "LINQORA_SIM_FLAG22", "LINQORA_SIM_SCRIPT", "LINQORA_SIM_REPEAT",
          "LINQORA_SIM_BACKUP_MS", "LINQORA_SIM_DESTINATION", "LINQORA_SIM_FAULT"}) {
      SetVariable(name, nullptr);
    }
    // A 50 ms simulated backup keeps the ordinary tests quick. The cancel test raises it before
    // Connect.
    SetVariable("LINQORA_SIM_BACKUP_MS", "50");
    // The module is never freed here, so later tests get the already loaded simulator back from
    // LoadLibraryA.
    HMODULE sim = LoadLibraryA(coffrel_test::SimulatorDllPath().c_str());
    ASSERT_NE(nullptr, sim) << coffrel_test::SimulatorDllPath();
    // GetProcAddress yields a generic procedure pointer, so it is cast through void* to the
    // exported factory's real signature.
    auto get = reinterpret_cast<CLinqoraManager* (*)()>(
        reinterpret_cast<void*>(GetProcAddress(sim, "GetLinqoraManager")));
    ASSERT_NE(nullptr, get);
    access_ = get();
    ASSERT_NE(nullptr, access_);
    // The manager under test wraps the simulator's manager exactly as it would wrap the real
    // device-access library's.
    manager_ = std::make_unique<LinqoraServiceManager>(access_);
  }

  // Starts listening and waits for the first |count| arrivals.
  bool Connect(size_t count) {
    // Arrivals come on the simulator's thread, so the call only registers the listener. Connect
    // then waits up to 10 s and answers false if fewer than |count| devices arrived.
    manager_->StartListening(&listener_);
    return listener_.WaitForConnected(count, 10000);
  }

  CLinqoraManager* access_ = nullptr;
  RecordingListener listener_;
  std::unique_ptr<LinqoraServiceManager> manager_;
};

TEST_F(SimulatedBackupTest, WritesABackupShapedLikeARealOne) {
  ASSERT_TRUE(Connect(1));
  DeviceRecord* record = listener_.connected[0];
  EXPECT_EQ("00008110-001A35E20C3A8000", record->device_id);
  EXPECT_EQ("Simulated iPhone 1", record->text2);
  EXPECT_EQ("iPhone14,5", record->text3);
  EXPECT_EQ("iPhone", record->text8);
  EXPECT_GT(record->number6, record->number7);
  EXPECT_GT(record->number7, 0);

  TempFolder folder;
  StdoutCapture output;
  // StartBackup blocks for the whole simulated backup. Here 0 means the device's sub-folder holds
  // a complete backup.
  ASSERT_EQ(0, manager_->StartBackup(record, folder.path().c_str()));
  // Take ends the capture. Exactly one finish line carrying the result 1 must have been printed.
  EXPECT_EQ(std::string(kFinishLine) + "1\n", output.Take());
  const std::string backup = folder.path() + "/" + record->device_id;
  EXPECT_EQ(backup, record->backup_path);
  for (const char* name : {"Info.plist", "Manifest.plist", "Status.plist"}) {
    const std::string plist = ReadTextFile(backup + "/" + name);
    EXPECT_EQ(0u, plist.find("<?xml")) << name;
    EXPECT_NE(std::string::npos, plist.find("<plist version=\"1.0\">")) << name;
  }
  EXPECT_NE(std::string::npos,
            ReadTextFile(backup + "/Info.plist").find("<string>" + record->device_id + "</string>"));
  // The length 16 keeps the terminating NUL of SQLite's 16-byte file header, which a plain
  // C-string conversion would drop.
  EXPECT_EQ(0u, ReadTextFile(backup + "/Manifest.db").find(std::string("SQLite format 3\0", 16)));
}

TEST_F(SimulatedBackupTest, InjectedFaults) {
  ASSERT_TRUE(Connect(1));
  DeviceRecord* record = listener_.connected[0];
  // Every case must make StartBackup fail and leave backup_path empty. A null |expected_line|
  // means no finish line at all; "0" means the finish line was printed with 0 but the backup still
  // failed.
  const struct {
    const char* fault;
    const char* destination;
    const char* expected_line;  // nullptr: none
  } cases[] = {
      {"backup-error", "", nullptr},
      {"missing:Manifest.db", "", "0"},
      {"empty:Status.plist", "", "0"},
      {"missing:Info.plist", "", "0"},
      {"", "none", "0"},
      {"", "folder", "0"},
  };
  for (const auto& c : cases) {
    // Each iteration overwrites the previous case's values. An empty string sets the variable to
    // empty rather than removing it.
    SetVariable("LINQORA_SIM_FAULT", c.fault);
    SetVariable("LINQORA_SIM_DESTINATION", c.destination);
    TempFolder folder;
    StdoutCapture output;
    EXPECT_EQ(-1, manager_->StartBackup(record, folder.path().c_str())) << c.fault << c.destination;
    EXPECT_EQ(c.expected_line ? std::string(kFinishLine) + c.expected_line + "\n" : "",
              output.Take())
        << c.fault << c.destination;
    // The record comes from a fresh SetUp and never had a successful backup, so an unchanged
    // backup_path is still empty.
    EXPECT_EQ("", record->backup_path);
  }
}

TEST_F(SimulatedBackupTest, CancelFromAnotherThreadEndsTheBackupEarly) {
  // A 60 s backup means only the cancel can end it inside the 30 s bound checked below.
  SetVariable("LINQORA_SIM_BACKUP_MS", "60000");
  ASSERT_TRUE(Connect(1));
  DeviceRecord* record = listener_.connected[0];
  TempFolder folder;
  StdoutCapture output;
  const auto start = std::chrono::steady_clock::now();
  int result = 0;
  // StartBackup blocks, so it runs on its own thread. |result| is captured by reference and read
  // only after join.
  std::thread backup([&] { result = manager_->StartBackup(record, folder.path().c_str()); });
  // Give the backup time to start on the simulated device before cancelling.
  Sleep(1000);
  // 0 is the simulated device's answer to the cancel request.
  EXPECT_EQ(0, manager_->CancelBackup(record));
  backup.join();
  EXPECT_EQ(-1, result);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  // A cancelled backup prints no finish line.
  EXPECT_EQ("", output.Take());
  // Only a started backup can be cancelled again.
  EXPECT_EQ(-1, manager_->CancelBackup(record));
}

TEST_F(SimulatedBackupTest, ScriptedDevicesComeAndGo) {
  // Only two identifiers and two flags are given for three devices. The third device's expected
  // identifier is checked below.
  SetVariable("LINQORA_SIM_DEVICES", "3");
  SetVariable("LINQORA_SIM_DEVICE_IDS", "AAAA,BBBB");
  SetVariable("LINQORA_SIM_FLAG22", "0,1");
  SetVariable("LINQORA_SIM_SCRIPT", "+* wait:50 -1");
  // The test expects the script to bring in all three devices and then remove the one at index 1,
  // whose identifier is BBBB.
  ASSERT_TRUE(Connect(3));
  ASSERT_TRUE(listener_.WaitForDisconnected(1, 10000));
  // Callbacks append to these vectors on the simulator's thread, so they are read under the
  // listener's lock.
  std::lock_guard<std::mutex> hold(listener_.lock);
  EXPECT_EQ("BBBB", listener_.disconnected_ids[0]);
  // The departed device's record is deleted once its disconnected callback returns, which leaves
  // two.
  EXPECT_EQ(2u, manager_->RecordCount());
  // For a known device GetDeviceRecord hands back its existing record. Device 0's flag is 0, so
  // the query answers 0.
  EXPECT_EQ(0, manager_->QueryDeviceFlag(manager_->GetDeviceRecord(listener_.connected[0]->device)));
  // The third device has no entry in LINQORA_SIM_FLAG22, and the query is expected to answer -1.
  EXPECT_EQ(-1, manager_->QueryDeviceFlag(listener_.connected[2]));
  EXPECT_EQ("00008110-001A35E20C3A8002", listener_.connected[2]->device_id);
}

// 10,000 arrivals and as many departures on the simulator's thread while
// another thread keeps reading the records of the attached devices. The reader
// only touches records between their connected and disconnected calls, as the
// contract asks of a caller.
TEST_F(SimulatedBackupTest, StressOfArrivalsAndDepartures) {
  // Eight devices, arriving in one order and leaving in another, so the map
  // keeps rebalancing under the reader.
  constexpr size_t kDevices = 8;
  // 8 devices times 1250 rounds gives the 10,000 departures waited for below.
  constexpr size_t kRounds = 1250;
  SetVariable("LINQORA_SIM_DEVICES", std::to_string(kDevices).c_str());
  SetVariable("LINQORA_SIM_FLAG22", "0,1,0");
  SetVariable("LINQORA_SIM_SCRIPT", "+* -3 -0 -7 -1 -5 -2 -6 -4");
  SetVariable("LINQORA_SIM_REPEAT", std::to_string(kRounds).c_str());

  std::mutex live_lock;
  std::set<DeviceRecord*> live;
  // The hooks run inside the callbacks, so a record enters |live| before DeviceConnected returns.
  // It leaves |live| before DeviceDisconnected returns, and therefore before the record is
  // deleted.
  listener_.on_connected = [&](DeviceRecord* record) {
    std::lock_guard<std::mutex> hold(live_lock);
    live.insert(record);
  };
  listener_.on_disconnected = [&](DeviceRecord* record, CLinqoraDevice*) {
    std::lock_guard<std::mutex> hold(live_lock);
    live.erase(record);
  };

  // Only the reader thread touches |queries| and |wrong|; the main thread reads them after join.
  std::atomic<bool> done{false};
  size_t queries = 0;
  size_t wrong = 0;
  std::thread reader([&] {
    while (!done.load()) {
      {
        std::lock_guard<std::mutex> hold(live_lock);
        for (DeviceRecord* record : live) {
          // Asking again with the record's device must return that same record; any other pointer
          // counts as wrong.
          if (manager_->GetDeviceRecord(record->device) != record)
            ++wrong;
          // Device 1 alone has the flag set.
          const int expected = record->device_id == "00008110-001A35E20C3A8001" ? -1 : 0;
          if (manager_->QueryDeviceFlag(record) != expected)
            ++wrong;
          ++queries;
        }
      }
      // live_lock is released before yielding, so callbacks waiting on it can proceed between
      // sweeps.
      std::this_thread::yield();
    }
  });

  // The hooks are installed before listening starts, so no arrival is missed.
  manager_->StartListening(&listener_);
  const bool finished = listener_.WaitForDisconnected(kDevices * kRounds, 240000);
  // The reader is stopped and joined before any ASSERT. Otherwise an early return would destroy a
  // joinable std::thread, which calls std::terminate.
  done.store(true);
  reader.join();
  ASSERT_TRUE(finished);
  // Each round brings every device in once, so arrivals equal departures.
  EXPECT_EQ(kDevices * kRounds, listener_.connected.size());
  EXPECT_EQ(0u, wrong);
  EXPECT_GT(queries, 0u);
  // Every record was deleted after its last departure.
  EXPECT_EQ(0u, manager_->RecordCount());
}

}  // namespace
