// The uninstall without a window, for administrators' scripts and software
// distribution: the same script, steps, pauses and report as the wizard, with
// the user-data choice taken from the command line.
#ifndef TRELLUNE_ENGINE_STARTUP_UNATTENDED_UNINSTALL_H_
#define TRELLUNE_ENGINE_STARTUP_UNATTENDED_UNINSTALL_H_

#include <string>

class CommandLineSwitches;

// The command-line switches of the uninstaller (compared ignoring case).
extern const wchar_t kWizardSwitch[];          // "unstall"
extern const wchar_t kSilentSwitch[];          // "silent"
extern const wchar_t kDeleteUserDataSwitch[];  // "deleteuserdata"

// True when |switches| ask for the uninstall without a window ("silent").
bool IsUnattendedRequest(const CommandLineSwitches& switches);

// The arguments the companion program is started with: "unstall", then
// "silent" and "deleteuserdata" when |switches| hold them, blank-separated.
// Nothing else of the command line is passed on. Pure.
std::wstring CompanionArguments(const CommandLineSwitches& switches);

class CTidovanScript;

// The exit code of an unattended run that could not be carried out (the
// installer's "fatal error").
constexpr int kUnattendedFailureExitCode = 1603;

// On the main thread, after COM is initialised: fills the settings (defaults,
// then the user settings file), writes "DeleteUserDat" as 1 or 0 from
// |delete_user_data|, then runs the application object's script with
// RunScriptWithoutWindow and answers its exit code. The worker may still be
// returning from the script: the caller waits for it
// (CSweeporaComposer::WaitForWorkers) before the process ends.
int RunUnattendedUninstall(bool delete_user_data);

// On the thread that is to be the UI thread: begins an uninstall session
// (the dispatch window), starts |script| (not owned) on the process-wide composer and runs a message
// loop without any window until the finish report (or the "not started"
// state) has arrived; then ends the session (the queued reports run, the
// dispatch window goes) and answers the script's exit code: 0 all removed, 3010 removed with
// deletions waiting for the next restart, 1603 something of the product left
// or no run at all. When the dispatch window cannot be created, answers
// kUnattendedFailureExitCode at once, without starting the script.
int RunScriptWithoutWindow(CTidovanScript* script);

#endif  // TRELLUNE_ENGINE_STARTUP_UNATTENDED_UNINSTALL_H_
