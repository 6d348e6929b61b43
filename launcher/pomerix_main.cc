// Pomerix.exe: the program the user starts. It has no window; it finds the
// product's main library, hands it the process and exits with 0 whatever
// happened. Problems are reported only in debug.log beside the executable.

#include <windows.h>
#include <objbase.h>

#include <memory>

#include "base/at_exit.h"
#include "base/command_line.h"
#include "launcher/main_loader.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  // The main library relies on COM being ready on this thread.
  CoInitialize(nullptr);
  {
    base::AtExitManager exit_manager;
    // Our own parse of the full command line, not the entry's argument.
    base::ProcessCommandLine::InitFromProcess();
    try {
      std::unique_ptr<MainDllLoader> loader = std::make_unique<RecoverDllLoader>();
      loader->LaunchMainLibrary(instance);
      loader->CallRelaunchExport();
    } catch (...) {
      // Nothing may escape the entry point; the exit code stays 0.
    }
    CoUninitialize();
  }
  return 0;
}
