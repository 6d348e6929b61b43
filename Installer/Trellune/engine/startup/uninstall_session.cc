/*
 * Holds one uninstall run's dispatch window: the constructor creates it, and End, acting only
 * once, runs the queued UI tasks and then destroys it.
 */
#include "engine/startup/uninstall_session.h"

#include "engine/sweepora_app.h"
#include "engine/ui_task_dispatcher.h"

void LoadSessionSettings() {
  const std::shared_ptr<CSweeporaApp>& app = GetSweeporaApp();
  // Defaults come first, so the identity loaded next overlays them.
  app->LoadDefaults();
  app->LoadIdentity();
}

UninstallSession::UninstallSession() {
  CreateDispatchWindow();
}

UninstallSession::~UninstallSession() {
  End();
}

bool UninstallSession::has_dispatch_window() const {
  return GetDispatchWindow() != nullptr;
}

void UninstallSession::End() {
  if (ended_)
    return;
  ended_ = true;
  PumpUiTasks();
  DestroyDispatchWindow();
}
