// An in-test device-access library: a manager that hands the registered
// callback to the test, and devices whose answers and backup behaviour the
// test sets.

#ifndef BACKUP_TESTING_FAKE_LINQORA_H_
#define BACKUP_TESTING_FAKE_LINQORA_H_

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "backup/linqora/linqora.h"

namespace coffrel_test {

class FakeDevice : public CLinqoraDevice {
 public:
  explicit FakeDevice(const std::string& identifier);
  ~FakeDevice();

  // Answers of the value slots; set before the device is handed out.
  std::string identifier;
  std::string text2 = "Test Phone";
  std::string text3 = "iPhone14,5";
  std::string text4 = "17.4.1";
  std::string text5 = "SERIAL0001";
  int64_t number6 = 127989493760LL;
  int64_t number7 = 58341376000LL;
  std::string text8 = "iPhone";
  std::atomic<bool> flag22{false};

  // What the backup call does with (folder, argument); by default it answers
  // |backup_result|.
  std::function<int(const std::string&, const std::string&)> on_backup;
  int backup_result = 0;
  int cancel_result = 7;

  // Calls seen.
  std::atomic<int> backup_calls{0};
  std::atomic<int> cancel_calls{0};
  std::atomic<int> flag_calls{0};
  std::string last_folder;
  std::string last_argument;

  // Makes the backup block until CancelBackup (answering |cancelled_result|)
  // and signals |backup_entered| once it blocks.
  void BlockUntilCancelled(int cancelled_result);
  HANDLE backup_entered() const { return backup_entered_; }

  // CLinqoraDevice.
  std::string GetIdentifier() override { return identifier; }
  void Reserved1() override {}
  std::string GetText2() override { return text2; }
  std::string GetText3() override { return text3; }
  std::string GetText4() override { return text4; }
  std::string GetText5() override { return text5; }
  int64_t GetNumber6() override { return number6; }
  int64_t GetNumber7() override { return number7; }
  std::string GetText8() override { return text8; }
  void Reserved9() override {}
  void Reserved10() override {}
  void Reserved11() override {}
  void Reserved12() override {}
  void Reserved13() override {}
  void Reserved14() override {}
  void Reserved15() override {}
  void Reserved16() override {}
  void Reserved17() override {}
  void Reserved18() override {}
  void Reserved19() override {}
  int Backup(const std::string& folder, const std::string& argument) override;
  int CancelBackup() override;
  bool GetFlag22() override;

 private:
  HANDLE backup_entered_;
  HANDLE cancel_event_;
};

class FakeLinqoraManager : public CLinqoraManager {
 public:
  void RegisterEventCallback(DeviceEventCallback* callback) override;
  void Reserved1() override {}
  void StopEvents() override;

  // Delivers events as the device-access library's thread would.
  void Arrive(CLinqoraDevice* device);
  void Leave(CLinqoraDevice* device);

  DeviceEventCallback* callback() const { return callback_; }
  int register_calls() const { return register_calls_; }
  int stop_calls() const { return stop_calls_; }

 private:
  DeviceEventCallback* callback_ = nullptr;
  std::atomic<int> register_calls_{0};
  std::atomic<int> stop_calls_{0};
};

}  // namespace coffrel_test

#endif  // BACKUP_TESTING_FAKE_LINQORA_H_
