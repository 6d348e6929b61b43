// The shipped Coffrel.dll as the main application meets it: loaded by path
// beside the simulated device-access library.

#include <windows.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backup/public/coffrel.h"
#include "backup/testing/test_support.h"
#include "gtest/gtest.h"

namespace {

using coffrel_test::RecordingListener;
using coffrel_test::SetVariable;
using coffrel_test::StdoutCapture;
using coffrel_test::TempFolder;

using GetCoffrelFunction = iMobileDeviceManager* (*)();
using ReleaseCoffrelFunction = void (*)();

// Turns a relative virtual address into a pointer inside the loaded image; LoadLibrary maps
// sections at their RVAs, so no file-offset translation is needed.
template <typename T>
const T* At(HMODULE module, DWORD rva) {
  return reinterpret_cast<const T*>(reinterpret_cast<const char*>(module) + rva);
}

// Follows e_lfanew from the DOS header to the 32-bit NT headers and returns one entry of the
// optional header's data directory.
const IMAGE_DATA_DIRECTORY& Directory(HMODULE module, int entry) {
  const auto* dos = At<IMAGE_DOS_HEADER>(module, 0);
  const auto* nt = At<IMAGE_NT_HEADERS32>(module, dos->e_lfanew);
  return nt->OptionalHeader.DataDirectory[entry];
}

// Reads each name RVA of the export directory; exports that have only an ordinal have no entry in
// AddressOfNames and are not listed.
std::set<std::string> ExportedNames(HMODULE module) {
  std::set<std::string> names;
  const IMAGE_DATA_DIRECTORY& entry = Directory(module, IMAGE_DIRECTORY_ENTRY_EXPORT);
  // A zero RVA means the image has no export directory.
  if (!entry.VirtualAddress)
    return names;
  const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(module, entry.VirtualAddress);
  const auto* name_rvas = At<DWORD>(module, exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.insert(At<char>(module, name_rvas[i]));
  return names;
}

// "dll!function" for every function imported by name.
std::set<std::string> ImportedNames(HMODULE module) {
  std::set<std::string> names;
  const IMAGE_DATA_DIRECTORY& entry = Directory(module, IMAGE_DIRECTORY_ENTRY_IMPORT);
  // The descriptor array ends at an entry whose Name is zero.
  for (const auto* import = At<IMAGE_IMPORT_DESCRIPTOR>(module, entry.VirtualAddress);
       import->Name; ++import) {
    const std::string dll = At<char>(module, import->Name);
    // OriginalFirstThunk is the lookup table that keeps the name RVAs even after the loader has
    // written addresses into FirstThunk; the list ends at a zero entry.
    for (const auto* thunk = At<IMAGE_THUNK_DATA32>(module, import->OriginalFirstThunk);
         thunk->u1.AddressOfData; ++thunk) {
      // An import by ordinal has no name to record, so it is skipped.
      if (IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal))
        continue;
      names.insert(dll + "!" +
                   At<IMAGE_IMPORT_BY_NAME>(module, thunk->u1.AddressOfData)->Name);
    }
  }
  return names;
}

class CoffrelDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Linqora.dll is found in the simulator's folder, as an application
    // would find it beside itself.
    const std::string sim = coffrel_test::SimulatorDllPath();
    // Keeps everything before the last slash or backslash as the folder.
    const std::string sim_folder = sim.substr(0, sim.find_last_of("\\/"));
    ASSERT_TRUE(SetDllDirectoryA(sim_folder.c_str()));
    module_ = LoadLibraryA(coffrel_test::CoffrelDllPath().c_str());
    ASSERT_NE(nullptr, module_) << coffrel_test::CoffrelDllPath() << " " << GetLastError();
    get_ = reinterpret_cast<GetCoffrelFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "GetCoffrel")));
    release_ = reinterpret_cast<ReleaseCoffrelFunction>(
        reinterpret_cast<void*>(GetProcAddress(module_, "ReleaseCoffrel")));
    ASSERT_NE(nullptr, get_);
    ASSERT_NE(nullptr, release_);
  }
  void TearDown() override {
    if (module_)
      FreeLibrary(module_);
  }

  HMODULE module_ = nullptr;
  GetCoffrelFunction get_ = nullptr;
  ReleaseCoffrelFunction release_ = nullptr;
};

TEST_F(CoffrelDllTest, ExportsExactlyTwoAndImportsTheDeviceManager) {
  EXPECT_EQ((std::set<std::string>{"GetCoffrel", "ReleaseCoffrel"}), ExportedNames(module_));
  const std::set<std::string> imports = ImportedNames(module_);
  std::vector<std::string> from_linqora;
  for (const std::string& name : imports) {
    // Compares the first 12 characters, the length of "Linqora.dll!", without regard to letter
    // case, since a DLL name may be recorded in either case.
    if (_strnicmp(name.c_str(), "Linqora.dll!", 12) == 0)
      from_linqora.push_back(name.substr(12));
  }
  EXPECT_EQ((std::vector<std::string>{"GetLinqoraManager"}), from_linqora);
}

TEST_F(CoffrelDllTest, ConcurrentFirstCallsShareOneManager) {
  std::vector<iMobileDeviceManager*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&, i] { seen[i] = get_(); });
  for (std::thread& thread : threads)
    thread.join();
  ASSERT_NE(nullptr, seen[0]);
  for (iMobileDeviceManager* manager : seen)
    EXPECT_EQ(seen[0], manager);
  release_();
  EXPECT_EQ(seen[0], get_());
}

TEST_F(CoffrelDllTest, BackupThroughTheShippedLibraryAndUnload) {
  // Configures the simulated device through environment variables before the manager is first
  // obtained.
  SetVariable("LINQORA_SIM_DEVICES", "1");
  SetVariable("LINQORA_SIM_DEVICE_IDS", "00008110-000A1B2C3D4E5F60");
  SetVariable("LINQORA_SIM_BACKUP_MS", "100");
  // The device keeps coming and going after the backup, also after unload.
  SetVariable("LINQORA_SIM_SCRIPT", "+0 wait:2000 -0 wait:100 +0 wait:100");
  SetVariable("LINQORA_SIM_REPEAT", "100");
  iMobileDeviceManager* manager = get_();
  ASSERT_NE(nullptr, manager);
  RecordingListener listener;
  EXPECT_FALSE(manager->StartListening(&listener));
  ASSERT_TRUE(listener.WaitForConnected(1, 10000));
  DeviceRecord* record = listener.connected[0];
  EXPECT_EQ("00008110-000A1B2C3D4E5F60", record->device_id);
  EXPECT_EQ(0, manager->QueryDeviceFlag(record));

  TempFolder folder;
  StdoutCapture output;
  EXPECT_EQ(0, manager->StartBackup(record, folder.path().c_str()));
  // The library prints one line to standard output when the backup finishes.
  EXPECT_EQ("device backup finish,check file : 1\n", output.Take());
  // backup_path is the given folder joined with "/" and the device identifier.
  EXPECT_EQ(folder.path() + "/00008110-000A1B2C3D4E5F60", record->backup_path);

  // Unloading stops the events quietly: the listener hears nothing more, and
  // no event reaches the unloaded library.
  ASSERT_TRUE(FreeLibrary(module_));
  // Clearing module_ keeps TearDown from freeing the library a second time.
  module_ = nullptr;
  // The sleep gives the simulated device time to leave and come back while the library is
  // unloaded.
  Sleep(2500);
  // Holding listener.lock keeps the lists from changing while they are read.
  std::lock_guard<std::mutex> hold(listener.lock);
  EXPECT_EQ(1u, listener.connected.size());
  EXPECT_EQ(0u, listener.disconnected.size());
}

}  // namespace
