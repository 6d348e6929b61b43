// Entry of the uninstaller: either hands over to the companion program beside
// it, or runs the uninstall wizard in this process.
#include <windows.h>
#include <objbase.h>

#include "engine/command_line_switches.h"
#include "engine/companion_copy.h"
#include "engine/process_launch.h"
#include "engine/startup/process_hardening.h"
#include "engine/startup/unattended_uninstall.h"
#include "engine/startup/uninstall_session.h"
#include "engine/sweepora_composer.h"
#include "engine/uninstall_log.h"
#include "toolkit/resource_source.h"
#include "wizard/main_wnd.h"
#include "wizard/skin_loader.h"

namespace {

const wchar_t kCompanionName[] = L"Ambrisel.exe";

// The wizard path, on the main thread, which is the UI thread from here on.
void RunUninstallWizard(HINSTANCE instance) {
  // Before any skin, resource or window is loaded.
  CResourceSource::SetInstance(instance);

  UninstallSession session;
  LoadSessionSettings();
  LoadWizardSkin();
  // Shows the wizard until its window is gone. The reports still queued may
  // reach the window object, so it is kept until the session has ended.
  std::shared_ptr<CMainWnd> window = RunWizard();
  session.End();
}

// Where Windows offers it (Windows 10 21H2 and later), the process follows no
// junction that a standard user made: the uninstall runs elevated over
// folders such users can write. Looked up at run time; older systems and
// Wine have no such policy, which is not an error.
void EnableRedirectionTrust() {
  using SetPolicy = BOOL(WINAPI*)(PROCESS_MITIGATION_POLICY, PVOID, SIZE_T);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto set_policy = reinterpret_cast<SetPolicy>(
      kernel ? ::GetProcAddress(kernel, "SetProcessMitigationPolicy") : nullptr);
  if (!set_policy)
    return;
  // PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY: bit 0 enforces the policy.
  DWORD flags = 1;
  set_policy(static_cast<PROCESS_MITIGATION_POLICY>(16 /* ProcessRedirectionTrustPolicy */),
             &flags, sizeof(flags));
}

int RunSweepora(HINSTANCE instance) {
  EnableRedirectionTrust();
  if (FAILED(CoInitialize(nullptr)))
    return 0;

  CommandLineSwitches switches;
  switches.Parse();
  bool run_here = true;
  int exit_code = 0;
  if (!switches.Has(kWizardSwitch)) {
    const std::wstring companion = GetModuleFolder() + L"\\" + kCompanionName;
    // Held open, unchangeable, until the companion has started.
    CompanionCopy copy;
    const CompanionCheck check = copy.Open(companion);
    if (check == CompanionCheck::kCopy) {
      // The companion runs the uninstall, unattended too when asked; what
      // became of its start is not ours to report, this process ends either
      // way.
      LaunchProcess(companion, CompanionArguments(switches).c_str(), true);
      run_here = false;
    } else if (check != CompanionCheck::kMissing) {
      // Not the installer's copy: it is never started elevated. The wizard
      // runs here, as when there is no companion.
      UninstallLog(DefaultUninstallLogPath())
          .WriteCompanionRefusal(companion, DescribeCompanionCheck(check));
    }
  }
  if (run_here) {
    // "silent" asks for no window wherever the uninstall runs, here or in
    // the companion.
    if (IsUnattendedRequest(switches))
      exit_code = RunUnattendedUninstall(switches.Has(kDeleteUserDataSwitch));
    else
      RunUninstallWizard(instance);
  }
  // The user may have closed the window while the uninstall went on: the
  // window is gone, the uninstall is not. The process ends only when the
  // worker is done with the script, the settings and the composer.
  GetSweeporaComposer()->WaitForWorkers();

  CoUninitialize();
  switches.Clear();
  return exit_code;
}

}  // namespace

// The C runtime's start-up, which runs the static initialisers and then
// wWinMain.
extern "C" int WinMainCRTStartup();

// The program's entry point (the link names it): the library search is
// narrowed and the environment cleaned before the C runtime's start-up and
// every static initialiser, so that nothing of the program runs with either
// as the user left them. The stack is aligned here, where the system's call
// gives no guarantee.
extern "C" __attribute__((used, force_align_arg_pointer)) int SweeporaEntry() {
  RestrictLibrarySearch();
  ScrubEnvironment();
  return WinMainCRTStartup();
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int result = 0;
  try {
    result = RunSweepora(instance);
  } catch (...) {
    // Nothing escapes the program; failures are quiet.
  }
  // A worker that is still running (an exception left RunSweepora before its
  // wait) must not see the objects it uses destroyed.
  GetSweeporaComposer()->WaitForWorkers();
  return result;
}
