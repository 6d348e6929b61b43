// Entry of the demo's main library "Framework.dll". Pomerix.exe loads it from
// the installation folder and calls QuorvelMain; the library then does what
// the product's main application does with a phone: it finds the device
// through Coffrel.dll and backs it up into the user's data folder. Progress
// goes to standard output, which the demo shows.

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <string>

#include "backup/public/coffrel.h"
#include "tools/demo/framework/backup_session.h"

namespace {

// How long the application waits for a phone to be attached.
const unsigned kDeviceWaitMs = 30000;

void Say(const std::string& line) {
  std::printf("main library: %s\n", line.c_str());
  std::fflush(stdout);
}

// "<local application data>\PomerixUser\Backup", where the product keeps its
// backups; created when missing. Empty when the folder cannot be made.
std::string BackupFolder() {
  char base[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, base)))
    return std::string();
  std::string folder = std::string(base) + "\\PomerixUser\\Backup";
  const int made = SHCreateDirectoryExA(nullptr, folder.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS)
    return std::string();
  return folder;
}

int RunMainApplication() {
  char version[128] = {};
  GetEnvironmentVariableA("RECOVER_VERSION", version, sizeof(version));
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, current);
  Say(std::string("started by the launcher in ") + current + " (RECOVER_VERSION=\"" + version + "\")");

  const std::string folder = BackupFolder();
  if (folder.empty()) {
    Say("cannot make the backup folder");
    return 1;
  }
  iMobileDeviceManager* manager = GetCoffrel();
  // The library keeps the session as its listener until the process ends.
  BackupSession* session = new BackupSession(manager);
  Say("waiting for a device");
  const BackupOutcome outcome = session->Run(folder, kDeviceWaitMs);
  if (!outcome.device_found) {
    Say("no device arrived");
    ReleaseCoffrel();
    return 1;
  }
  Say("device \"" + outcome.device_name + "\" (" + outcome.device_id + ") backed up into " + folder +
      ": StartBackup answered " + std::to_string(outcome.result));
  if (outcome.result == 0)
    Say("backup folder " + outcome.backup_path);
  ReleaseCoffrel();
  return outcome.result == 0 ? 0 : 1;
}

}  // namespace

extern "C" __declspec(dllexport) int QuorvelMain(HINSTANCE) {
  try {
    return RunMainApplication();
  } catch (...) {
    // Nothing crosses back into the launcher.
    return 1;
  }
}

// The launcher offers a relaunch after the entry returns; the demo's
// application never asks for one.
extern "C" __declspec(dllexport) void RelaunchChromeBrowserWithNewCommandLineIfNeeded() {}
