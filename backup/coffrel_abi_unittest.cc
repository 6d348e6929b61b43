// Pins the binary contract with callers built separately: the offsets of
// DeviceRecord's fields and the slot numbers of every virtual table that
// crosses a library boundary. The slots are called by number through the raw
// table, the way a separately built caller does; a reordered header makes
// these tests fail instead of a caller.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "backup/linqora/linqora.h"
#include "backup/linqora_service_manager.h"
#include "backup/public/coffrel.h"
#include "backup/testing/fake_linqora.h"
#include "gtest/gtest.h"

namespace {

using coffrel_test::FakeDevice;
using coffrel_test::FakeLinqoraManager;

static_assert(sizeof(void*) == 4, "the contract is the 32-bit one");

#define THISCALL __attribute__((thiscall))

// Calls slot |index| of |object|'s virtual table.
template <typename Result, typename... Args>
Result CallSlot(void* object, int index, Args... args) {
  using Function = Result(THISCALL*)(void*, Args...);
  void** table = *static_cast<void***>(object);
  return reinterpret_cast<Function>(table[index])(object, args...);
}

ptrdiff_t OffsetIn(const DeviceRecord& record, const void* field) {
  return static_cast<const char*>(field) - reinterpret_cast<const char*>(&record);
}

TEST(CoffrelAbiTest, DeviceRecordLayout) {
  DeviceRecord record;
  // libstdc++ strings are 24 bytes here; 64-bit integers are 8-aligned.
  const struct {
    const char* field;
    ptrdiff_t offset;
    ptrdiff_t expected;
  } fields[] = {
      {"text2", OffsetIn(record, &record.text2), 0},
      {"text8", OffsetIn(record, &record.text8), 24},
      {"device_id", OffsetIn(record, &record.device_id), 48},
      {"text3", OffsetIn(record, &record.text3), 72},
      {"text4", OffsetIn(record, &record.text4), 96},
      {"text5", OffsetIn(record, &record.text5), 120},
      {"number6", OffsetIn(record, &record.number6), 144},
      {"number7", OffsetIn(record, &record.number7), 152},
      {"flag22", OffsetIn(record, &record.flag22), 160},
      {"backup_path", OffsetIn(record, &record.backup_path), 164},
      {"backup_argument", OffsetIn(record, &record.backup_argument), 188},
      {"device", OffsetIn(record, &record.device), 212},
      {"reserved", OffsetIn(record, &record.reserved), 216},
  };
  for (const auto& f : fields)
    EXPECT_EQ(f.expected, f.offset) << f.field;
  EXPECT_EQ(224u, sizeof(DeviceRecord));
  EXPECT_EQ(8u, alignof(DeviceRecord));
  EXPECT_EQ(4u, sizeof(record.flag22));
  EXPECT_EQ(4u, sizeof(record.reserved));
}

TEST(CoffrelAbiTest, ManagerSlotsByNumber) {
  FakeLinqoraManager access;
  LinqoraServiceManager manager(&access);
  void* object = static_cast<iMobileDeviceManager*>(&manager);
  FakeDevice device("SLOTS");
  device.backup_result = 1;

  EXPECT_TRUE(CallSlot<bool>(object, 0));
  EXPECT_EQ(0, CallSlot<int>(object, 2, static_cast<void*>(nullptr)));
  EXPECT_FALSE(CallSlot<bool>(object, 6, static_cast<void*>(nullptr)));
  EXPECT_EQ(0, CallSlot<int>(object, 8, static_cast<void*>(nullptr)));

  // Slot 1 starts listening: false the first time, and the delegate is given
  // to the device-access library.
  coffrel_test::FakeLinqoraManager* fake = &access;
  struct NullListener : DeviceListener {
    int DeviceConnected(DeviceRecord*) override { return 0; }
    int DeviceDisconnected(DeviceRecord*, CLinqoraDevice*) override { return 0; }
  } listener;
  EXPECT_FALSE(CallSlot<bool>(object, 1, static_cast<DeviceListener*>(&listener)));
  EXPECT_TRUE(CallSlot<bool>(object, 1, static_cast<DeviceListener*>(&listener)));
  EXPECT_EQ(1, fake->register_calls());

  // Slot 7 makes the record; slot 3 asks the flag once the device arrived.
  DeviceRecord* record = CallSlot<DeviceRecord*>(object, 7, static_cast<CLinqoraDevice*>(&device));
  ASSERT_NE(nullptr, record);
  EXPECT_EQ("SLOTS", record->device_id);
  EXPECT_EQ(nullptr, CallSlot<DeviceRecord*>(object, 7, static_cast<CLinqoraDevice*>(nullptr)));
  EXPECT_EQ(-1, CallSlot<int>(object, 3, record));
  access.Arrive(&device);
  device.flag22 = true;
  EXPECT_EQ(-1, CallSlot<int>(object, 3, record));
  device.flag22 = false;
  EXPECT_EQ(0, CallSlot<int>(object, 3, record));

  // Slot 4 runs the device's backup, slot 5 cancels it.
  EXPECT_EQ(-1, CallSlot<int>(object, 4, record, "C:/folder"));
  EXPECT_EQ(1, device.backup_calls.load());
  EXPECT_EQ("C:/folder", device.last_folder);
  EXPECT_EQ(7, CallSlot<int>(object, 5, record));
  EXPECT_EQ(1, device.cancel_calls.load());
}

// A listener as a caller built elsewhere lays it out: a bare table of four
// entries, slots 0 and 1 never expected to be called.
struct RawListener {
  const void* const* table;
  std::vector<std::string> calls;
};

int THISCALL RawUnexpected(RawListener* self) {
  self->calls.push_back("unexpected");
  return 0;
}

int THISCALL RawConnected(RawListener* self, DeviceRecord* record) {
  self->calls.push_back("connected " + record->device_id);
  return 0;
}

int THISCALL RawDisconnected(RawListener* self, DeviceRecord* record, CLinqoraDevice* device) {
  self->calls.push_back("disconnected " + record->device_id + " " + device->GetIdentifier());
  return 0;
}

const void* const kRawListenerTable[] = {
    reinterpret_cast<const void*>(&RawUnexpected),
    reinterpret_cast<const void*>(&RawUnexpected),
    reinterpret_cast<const void*>(&RawConnected),
    reinterpret_cast<const void*>(&RawDisconnected),
};

TEST(CoffrelAbiTest, ListenerAndDelegateSlotsByNumber) {
  FakeLinqoraManager access;
  LinqoraServiceManager manager(&access);
  RawListener listener{kRawListenerTable, {}};
  manager.StartListening(reinterpret_cast<DeviceListener*>(&listener));
  ASSERT_NE(nullptr, access.callback());

  // The device-access library calls the delegate by number too: 0 arrived,
  // 1 left.
  FakeDevice device("RAW");
  void* delegate = access.callback();
  CallSlot<void>(delegate, 0, static_cast<CLinqoraDevice*>(&device));
  CallSlot<void>(delegate, 1, static_cast<CLinqoraDevice*>(&device));
  EXPECT_EQ((std::vector<std::string>{"connected RAW", "disconnected RAW RAW"}), listener.calls);
}

TEST(CoffrelAbiTest, DeviceSlotsByNumber) {
  FakeDevice fake("ID-0");
  fake.number6 = 0x0123456789ABCDEFLL;
  fake.number7 = -2;
  fake.flag22 = true;
  fake.cancel_result = 21;
  fake.backup_result = 20;
  void* device = static_cast<CLinqoraDevice*>(&fake);

  const struct {
    int slot;
    std::string expected;
  } texts[] = {{0, "ID-0"}, {2, fake.text2}, {3, fake.text3},
               {4, fake.text4}, {5, fake.text5}, {8, fake.text8}};
  for (const auto& t : texts)
    EXPECT_EQ(t.expected, CallSlot<std::string>(device, t.slot)) << "slot " << t.slot;
  EXPECT_EQ(0x0123456789ABCDEFLL, CallSlot<int64_t>(device, 6));
  EXPECT_EQ(-2, CallSlot<int64_t>(device, 7));
  const std::string folder = "F";
  const std::string argument = "A";
  EXPECT_EQ(20, CallSlot<int>(device, 20, &folder, &argument));
  EXPECT_EQ("F", fake.last_folder);
  EXPECT_EQ("A", fake.last_argument);
  EXPECT_EQ(21, CallSlot<int>(device, 21));
  EXPECT_TRUE(CallSlot<bool>(device, 22));
}

TEST(CoffrelAbiTest, DeviceAccessManagerSlotsByNumber) {
  FakeLinqoraManager access;
  LinqoraServiceManager manager(&access);
  void* object = static_cast<CLinqoraManager*>(&access);
  CallSlot<void>(object, 0, static_cast<CLinqoraManager::DeviceEventCallback*>(nullptr));
  EXPECT_EQ(1, access.register_calls());
  CallSlot<void>(object, 2);
  EXPECT_EQ(1, access.stop_calls());
}

}  // namespace
