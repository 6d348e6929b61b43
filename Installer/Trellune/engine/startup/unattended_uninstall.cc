#include "engine/startup/unattended_uninstall.h"

#include <windows.h>

#include "engine/command_line_switches.h"
#include "engine/settings_store.h"
#include "engine/startup/uninstall_session.h"
#include "engine/sweepora_app.h"
#include "engine/sweepora_composer.h"
#include "engine/tidovan_script.h"

const wchar_t kWizardSwitch[] = L"unstall";
const wchar_t kSilentSwitch[] = L"silent";
const wchar_t kDeleteUserDataSwitch[] = L"deleteuserdata";

bool IsUnattendedRequest(const CommandLineSwitches& switches) {
  return switches.Has(kSilentSwitch);
}

std::wstring CompanionArguments(const CommandLineSwitches& switches) {
  // Only the known switches travel, never a value or another word of the
  // command line, so the companion cannot be handed anything else.
  std::wstring arguments = kWizardSwitch;
  if (switches.Has(kSilentSwitch))
    arguments += std::wstring(L" ") + kSilentSwitch;
  if (switches.Has(kDeleteUserDataSwitch))
    arguments += std::wstring(L" ") + kDeleteUserDataSwitch;
  return arguments;
}

int RunUnattendedUninstall(bool delete_user_data) {
  LoadSessionSettings();
  SettingsStore::Instance().SetInt(kSettingDeleteUserDat, delete_user_data ? 1 : 0);
  return RunScriptWithoutWindow(GetSweeporaApp()->script().get());
}

int RunScriptWithoutWindow(CTidovanScript* script) {
  // The reports travel the same way as for the wizard, so the run is the
  // same; only nobody shows them.
  UninstallSession session;
  // Without the window no report reaches this thread, the finish included:
  // the loop below would wait for ever, and a deployment with it.
  if (!session.has_dispatch_window())
    return kUnattendedFailureExitCode;

  // The finish ends the loop; so does the "not started" state, after which no
  // finish comes.
  FinishCallback end_loop = [] { ::PostQuitMessage(0); };
  StateCallback not_started = [](const eState&) { ::PostQuitMessage(0); };
  if (GetSweeporaComposer()->Start(script, nullptr, not_started, end_loop) == 0) {
    MSG message = {};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  session.End();
  // The finish was posted after the script's last write of its flags.
  return script ? script->ExitCode() : kUnattendedFailureExitCode;
}
