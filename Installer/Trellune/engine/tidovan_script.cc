#include "engine/tidovan_script.h"

#include <windows.h>

#include <utility>

#include "engine/file_removal.h"
#include "engine/install_folder_guard.h"
#include "engine/process_termination.h"
#include "engine/registry_cleanup.h"
#include "engine/settings_store.h"
#include "engine/shortcut_removal.h"
#include "engine/sweepora_composer.h"
#include "engine/uninstall_log.h"
#include "engine/util/text_encoding.h"
#include "engine/verified_folder.h"
#include "report/uninstall_reporter.h"

const wchar_t kCheckingMessage[] = L"正在检查卸载环境...";

// The user-data step runs straight into the report: no pause between them.
const ScriptStep kScriptSteps[kScriptStepCount] = {
    {L"正在检测结束进程...", 10, ScriptStepAction::kEndProcesses, ScriptPauses::kBeforeAndAfter},
    {L"正在反注册插件文件...", 20, ScriptStepAction::kUnregisterPlugins, ScriptPauses::kAfter},
    {L"正在删除快捷方式...", 30, ScriptStepAction::kRemoveShortcuts, ScriptPauses::kAfter},
    {L"正在删除注册表...", 40, ScriptStepAction::kRemoveRegistryKeys, ScriptPauses::kAfter},
    {L"正在删除文件...", 70, ScriptStepAction::kRemoveInstallFolder, ScriptPauses::kAfter},
    {L"正在删除文件...", 80, ScriptStepAction::kRemoveUserData, ScriptPauses::kNone},
    {L"正在删除文件...", 90, ScriptStepAction::kSendReport, ScriptPauses::kAfter},
    {L"卸载完成", 100, ScriptStepAction::kNone, ScriptPauses::kAfter},
};

namespace {

// The pauses let the user read each message; they are part of the run.
const DWORD kPauseMilliseconds = 1000;

// kAccepted: the folder is removed; kMissing: there is nothing to remove.
// Anything else keeps the product where it is.
bool IsRefusal(InstallFolderVerdict verdict) {
  return verdict != InstallFolderVerdict::kAccepted && verdict != InstallFolderVerdict::kMissing;
}

}  // namespace

ScriptActions DefaultScriptActions() {
  ScriptActions actions;
  actions.pause = [] { ::Sleep(kPauseMilliseconds); };
  actions.check_install_folder = [](const std::wstring& folder) {
    VerifiedFolder opened;
    return CheckInstallFolder(folder, &opened);
  };
  actions.end_processes = [](const std::wstring& folder) {
    return EndInstallFolderProcesses(folder);
  };
  actions.unregister_plugins = [](const std::wstring& folder) { return UnregisterPlugins(folder); };
  actions.remove_shortcuts = [](RemovalOutcome* outcome) { return RemoveShortcuts(outcome); };
  actions.remove_registry_keys = [](UninstallEntry entry) { return RemoveRegistryKeys(entry); };
  actions.remove_install_folder = [](const std::wstring& folder, RemovalOutcome* outcome) {
    return RemoveInstallFolder(folder, outcome);
  };
  // Bound to the script's settings by its constructor.
  actions.remove_user_data = nullptr;
  // Bound to the script by its constructor (it needs the script's settings).
  actions.send_report = nullptr;
  return actions;
}

CTidovanScript::CTidovanScript(SettingsStore* settings)
    : CTidovanScript(settings, DefaultScriptActions()) {}

CTidovanScript::CTidovanScript(SettingsStore* settings, ScriptActions actions)
    : settings_(settings), actions_(std::move(actions)) {
  if (!actions_.send_report)
    actions_.send_report = [this] { return SendUninstallReport(); };
  if (!actions_.remove_user_data) {
    actions_.remove_user_data = [this](RemovalOutcome* outcome) {
      if (settings_)
        RemoveUserData(*settings_, outcome);
      return true;
    };
  }
}

CTidovanScript::~CTidovanScript() = default;

bool CTidovanScript::Run() {
  if (!settings_) {
    if (composer_)
      composer_->PostState(eStateNotStarted);
    return false;
  }
  restart_needed_ = false;
  product_left_ = false;
  ran_ = false;
  UninstallLog log(log_path());
  RemovalOutcome outcome;

  // One separator is appended even when the value ends in one already; the
  // removal steps accept the doubled separator.
  const std::wstring install_folder = settings_->Get(kSettingInstallPath) + L"\\";
  log.WriteRunStart(install_folder, IsSettingFlagSet(settings_->Get(kSettingDeleteUserDat)));
  Report(&log, kCheckingMessage, 0);

  // Decided before any step: a refused install folder keeps the product, and
  // with it the uninstall entry that offers to uninstall it again.
  const InstallFolderVerdict install_verdict = actions_.check_install_folder(install_folder);
  const bool install_refused = IsRefusal(install_verdict);
  if (install_refused) {
    log.WriteGuardRefusal(install_folder, install_verdict, true);
    product_left_ = true;
  }

  // No result is examined: a step that could not do its work never stops
  // the ones after it.
  for (const ScriptStep& step : kScriptSteps) {
    if (step.pauses == ScriptPauses::kBeforeAndAfter)
      actions_.pause();
    Report(&log, step.message, step.percent);
    if (step.action != ScriptStepAction::kNone) {
      RunRecordingOutcome(&log, &outcome, [&] {
        return RunStepAction(step.action, install_folder, install_refused, &log, &outcome);
      });
    }
    if (step.pauses != ScriptPauses::kNone)
      actions_.pause();
  }

  log.WriteRunEnd(restart_needed_, product_left_);
  ran_ = true;
  if (composer_)
    composer_->PostFinish();
  return true;
}

int CTidovanScript::ExitCode() const {
  return UninstallExitCode(ran_, restart_needed_, product_left_);
}

int UninstallExitCode(bool ran, bool restart_needed, bool product_left) {
  if (!ran || product_left)
    return kExitProductLeft;
  return restart_needed ? kExitRestartRequired : kExitAllRemoved;
}

bool CTidovanScript::SendUninstallReport() {
  if (!settings_)
    return true;
  CUninstallReporter::Instance().Send(WideToAnsi(settings_->Get(kSettingQid)));
  return true;
}

std::wstring CTidovanScript::log_path() const {
  return log_path_.empty() ? DefaultUninstallLogPath() : log_path_;
}

bool CTidovanScript::RunStepAction(ScriptStepAction action, const std::wstring& install_folder,
                                   bool install_refused, UninstallLog* log,
                                   RemovalOutcome* outcome) {
  switch (action) {
    case ScriptStepAction::kNone:
      return true;
    case ScriptStepAction::kEndProcesses: {
      // Without a verified install folder no process is the product's.
      InstallFolderVerdict verdict = actions_.end_processes(install_folder);
      if (verdict != InstallFolderVerdict::kAccepted)
        log->WriteProcessesNotEnded(install_folder, verdict);
      return verdict == InstallFolderVerdict::kAccepted;
    }
    case ScriptStepAction::kUnregisterPlugins:
      return actions_.unregister_plugins(install_folder);
    case ScriptStepAction::kRemoveShortcuts:
      return actions_.remove_shortcuts(outcome);
    case ScriptStepAction::kRemoveRegistryKeys:
      return actions_.remove_registry_keys(install_refused ? UninstallEntry::kKeep
                                                           : UninstallEntry::kRemove);
    case ScriptStepAction::kRemoveInstallFolder: {
      // Refused before the steps: already in the log and counted as left.
      if (install_refused)
        return false;
      // The removal checks the folder once more, on the object it removes;
      // a refusal now (the folder changed since) decides the log line and
      // the product_left flag that the complete page and the exit code read.
      InstallFolderVerdict verdict = actions_.remove_install_folder(install_folder, outcome);
      bool refused = IsRefusal(verdict);
      if (refused) {
        log->WriteGuardRefusal(install_folder, verdict, false);
        product_left_ = true;
      }
      return !refused;
    }
    case ScriptStepAction::kRemoveUserData:
      return actions_.remove_user_data(outcome);
    case ScriptStepAction::kSendReport:
      return actions_.send_report();
  }
  return true;
}

void CTidovanScript::Report(UninstallLog* log, const std::wstring& message, int percent) {
  log->WriteStep(message, percent);
  if (composer_)
    composer_->PostProgress(message, percent);
}

bool CTidovanScript::RunRecordingOutcome(UninstallLog* log, const RemovalOutcome* outcome,
                                        const std::function<bool()>& action) {
  const size_t scheduled_before = outcome->scheduled().size();
  const size_t left_before = outcome->left().size();
  bool result = action();
  // What the step registered for the restart and what it left, one line each,
  // after the step. Only this run's own registrations count: others that
  // appear in the system's list meanwhile are not the product's.
  for (size_t k = scheduled_before; k < outcome->scheduled().size(); ++k) {
    log->WriteRestartDeletion(outcome->scheduled()[k]);
    restart_needed_ = true;
  }
  for (size_t k = left_before; k < outcome->left().size(); ++k) {
    log->WriteLeft(outcome->left()[k].path, outcome->left()[k].reason);
    product_left_ = true;
  }
  return result;
}
