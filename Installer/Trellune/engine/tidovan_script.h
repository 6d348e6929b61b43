// The uninstall itself: a fixed sequence of removal steps, each announced to
// the user with a message and a percentage. Runs on the composer's worker
// thread, reads its inputs from the settings store and reports through the
// composer. There is no cancellation: once started it runs to its end, and no
// step's failure stops it.
#ifndef TRELLUNE_ENGINE_TIDOVAN_SCRIPT_H_
#define TRELLUNE_ENGINE_TIDOVAN_SCRIPT_H_

#include <atomic>
#include <functional>
#include <string>

#include "engine/install_folder_guard.h"
#include "engine/registry_cleanup.h"

class CSweeporaComposer;
class RemovalOutcome;
class SettingsStore;
class UninstallLog;

// The work behind the steps, one callable per step plus the pause between
// them. The defaults (DefaultScriptActions) are the real removal steps and a
// one-second sleep; tests replace them. Every member must be set.
// The removal steps record in the RemovalOutcome what they left and why.
struct ScriptActions {
  std::function<void()> pause;
  // Before any step: the guard's verdict on |install_folder|. A refusal
  // (neither kAccepted nor kMissing) is written to the log at once, keeps the
  // product's uninstall entry in step 4 and skips step 5; the product counts
  // as left.
  std::function<InstallFolderVerdict(const std::wstring& install_folder)> check_install_folder;
  // Step 1: the guard's verdict on |install_folder|; the product's processes
  // were ended only on kAccepted. Any other verdict is written to the log.
  std::function<InstallFolderVerdict(const std::wstring& install_folder)> end_processes;
  std::function<bool(const std::wstring& install_folder)> unregister_plugins;  // step 2
  std::function<bool(RemovalOutcome* outcome)> remove_shortcuts;            // step 3
  std::function<bool(UninstallEntry entry)> remove_registry_keys;          // step 4
  // Step 5: the guard's verdict on |install_folder|; kAccepted when the
  // removal ran, kMissing when there was nothing to remove. Any other verdict
  // is a refusal: written to the log, and the product counts as left.
  std::function<InstallFolderVerdict(const std::wstring& install_folder,
                                     RemovalOutcome* outcome)>
      remove_install_folder;
  std::function<bool(RemovalOutcome* outcome)> remove_user_data;            // step 6
  std::function<bool()> send_report;                                        // step 7
};

// CheckInstallFolder, EndInstallFolderProcesses, UnregisterPlugins,
// RemoveShortcuts, RemoveRegistryKeys, RemoveInstallFolder, RemoveUserData,
// the script's SendUninstallReport on the process-wide store, and
// Sleep(1000).
ScriptActions DefaultScriptActions();

// What a row does after its report: one of the ScriptActions, or nothing
// (the last row only reports).
enum class ScriptStepAction {
  kNone,
  kEndProcesses,
  kUnregisterPlugins,
  kRemoveShortcuts,
  kRemoveRegistryKeys,
  kRemoveInstallFolder,
  kRemoveUserData,
  kSendReport,
};

// The pauses around a row: after it, before and after it, or none.
enum class ScriptPauses { kAfter, kBeforeAndAfter, kNone };

// One row of the fixed sequence: the pauses, the report (message and
// percentage) and the action, in the order the row runs them.
struct ScriptStep {
  const wchar_t* message;
  int percent;
  ScriptStepAction action;
  ScriptPauses pauses;
};

// Step 0 ("正在检查卸载环境...", 0) is posted before the table; the eight rows
// follow, numbered 1 to 8 (index 0 to 7). Pure data: each row names its own
// action, so the order of the steps is this table's alone.
extern const wchar_t kCheckingMessage[];  // "正在检查卸载环境..."
constexpr int kScriptStepCount = 8;
extern const ScriptStep kScriptSteps[kScriptStepCount];

class CTidovanScript {
 public:
  // |settings| is not owned and must outlive the script; null makes Run post
  // the "not started" state and do nothing else. The composer starts empty.
  explicit CTidovanScript(SettingsStore* settings);
  // The same with other step actions (tests).
  CTidovanScript(SettingsStore* settings, ScriptActions actions);
  ~CTidovanScript();
  CTidovanScript(const CTidovanScript&) = delete;
  CTidovanScript& operator=(const CTidovanScript&) = delete;

  // Set by the composer on the worker just before Run; not owned.
  void set_composer(CSweeporaComposer* composer) { composer_ = composer; }
  CSweeporaComposer* composer() const { return composer_; }

  // Runs the whole uninstall on the calling (worker) thread and returns true
  // when the sequence ran to its end (at least eight seconds with the real
  // pauses). Without settings: posts eStateNotStarted and returns false; no
  // step runs, no finish is posted. Otherwise posts ("正在检查卸载环境...", 0),
  // takes the install folder as "InstallPath" plus one "\", asks the guard
  // about it (a refusal keeps the uninstall entry and the install folder),
  // runs the rows of kScriptSteps (pause before, post, action, pause after),
  // then posts the finish. Reports go through the composer; without one they are only
  // logged. Each run appends to the uninstall log (see log_path()). A second
  // Run repeats every step.
  bool Run();

  // The report step: reads "Qid", converts it with the ANSI code page and
  // hands it to the process-wide uninstall report sender, waiting for it.
  // True whatever the sender did.
  bool SendUninstallReport();

  // True when the last run registered at least one file or folder for
  // deletion at the next restart (a locked file, the running uninstaller, a
  // folder that was not empty). Written by the worker during Run; read it
  // after the finish report (the wizard's finish callback may).
  bool restart_needed() const { return restart_needed_.load(); }

  // True when the last run left something of the product in place: the
  // guard refused the install folder or the user-data folder, or a file or
  // folder was left (in use where nothing may be registered for the restart,
  // a link, something that changed under the walk). Each is in the log with
  // its reason. Read like restart_needed().
  bool product_left() const { return product_left_.load(); }

  // The exit code of an unattended run, in the convention that deployment
  // tools read: 0 all removed, 3010 removed with deletions waiting for the
  // next restart, 1603 something of the product left (or no run).
  int ExitCode() const;

  // The file each run appends to: DefaultUninstallLogPath() unless
  // set_log_path chose another (tests).
  std::wstring log_path() const;
  void set_log_path(const std::wstring& path) { log_path_ = path; }

 private:
  void Report(UninstallLog* log, const std::wstring& message, int percent);
  // Runs the ScriptActions member that |action| names, handing it what it
  // needs of the run. The install-folder step writes a guard refusal to
  // |log| and counts it as something left.
  // |install_refused|: the guard refused the install folder before the steps.
  bool RunStepAction(ScriptStepAction action, const std::wstring& install_folder,
                     bool install_refused, UninstallLog* log, RemovalOutcome* outcome);
  // Runs |action|, then writes to |log| every deletion it registered for
  // restart and everything it left (as |outcome| records them), and
  // remembers that a restart is needed or that something was left.
  bool RunRecordingOutcome(UninstallLog* log, const RemovalOutcome* outcome,
                           const std::function<bool()>& action);

  SettingsStore* settings_;
  CSweeporaComposer* composer_ = nullptr;
  ScriptActions actions_;
  std::wstring log_path_;
  std::atomic<bool> restart_needed_{false};
  std::atomic<bool> product_left_{false};
  std::atomic<bool> ran_{false};
};

// The exit codes of an unattended uninstall.
constexpr int kExitAllRemoved = 0;
constexpr int kExitRestartRequired = 3010;  // ERROR_SUCCESS_REBOOT_REQUIRED
constexpr int kExitProductLeft = 1603;      // ERROR_INSTALL_FAILURE

// The exit code for a run that finished (|ran|) with the given flags. Pure.
int UninstallExitCode(bool ran, bool restart_needed, bool product_left);

#endif  // TRELLUNE_ENGINE_TIDOVAN_SCRIPT_H_
