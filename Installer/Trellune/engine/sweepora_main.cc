// Entry of the uninstaller: either hands over to the companion program beside
// it, or runs the uninstall wizard in this process.
#include <windows.h>
#include <objbase.h>
#include <shlwapi.h>

#include "engine/command_line_switches.h"
#include "engine/process_launch.h"
#include "engine/settings_store.h"
#include "engine/sweepora_app.h"
#include "engine/ui_task_dispatcher.h"
#include "toolkit/resource_source.h"
#include "wizard/main_wnd.h"

namespace {

const wchar_t kWizardSwitch[] = L"unstall";
const wchar_t kCompanionName[] = L"Ambrisel.exe";

// The wizard path, on the main thread, which is the UI thread from here on.
void RunUninstallWizard(HINSTANCE instance) {
  const std::shared_ptr<CSweeporaApp>& app = GetSweeporaApp();
  // Before any skin, resource or window is loaded.
  CResourceSource::SetInstance(instance);

  // Must exist before any worker can post a report.
  CreateDispatchWindow();
  app->LoadDefaults();
  app->LoadIdentity();

  app->LoadSkin();
  // Shows the wizard until its window is gone; it then runs the queued UI
  // tasks and destroys the dispatch window itself.
  RunWizard();
}

int RunSweepora(HINSTANCE instance) {
  if (FAILED(CoInitialize(nullptr)))
    return 0;

  CommandLineSwitches switches;
  switches.Parse();
  bool run_wizard = true;
  if (!switches.Has(kWizardSwitch)) {
    const std::wstring companion = GetModuleFolder() + L"\\" + kCompanionName;
    if (PathFileExistsW(companion.c_str())) {
      // The companion runs the wizard; what became of its start is not ours
      // to report, this process ends either way.
      LaunchProcess(companion, kWizardSwitch, true);
      run_wizard = false;
    }
  }
  if (run_wizard)
    RunUninstallWizard(instance);

  CoUninitialize();
  switches.Clear();
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int result = 0;
  try {
    result = RunSweepora(instance);
  } catch (...) {
    // Nothing escapes the program; failures are quiet.
  }
  // The uninstall worker is never joined and uses the application object, the
  // settings store and the composer. Ending the process here stops the worker
  // before static destruction could pull those objects from under it.
  ExitProcess(static_cast<UINT>(result));
}
