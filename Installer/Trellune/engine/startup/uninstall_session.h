// What every run of the uninstall does around it, the wizard's and the
// unattended one alike: before, the dispatch window that carries the
// worker's reports to the UI thread and the settings the script reads; after,
// the reports still queued and the end of the dispatch window.
#ifndef TRELLUNE_ENGINE_STARTUP_UNINSTALL_SESSION_H_
#define TRELLUNE_ENGINE_STARTUP_UNINSTALL_SESSION_H_

// Fills the process-wide settings store for a run: its defaults, then the
// install path and channel identity of the user settings file.
void LoadSessionSettings();

// The dispatch window for the length of one run. Made and ended on the thread
// that is to be the UI thread; no worker may post a report before it exists.
class UninstallSession {
 public:
  // Creates the dispatch window (failure is seen in has_dispatch_window).
  UninstallSession();
  // Ends the session unless End already did.
  ~UninstallSession();
  UninstallSession(const UninstallSession&) = delete;
  UninstallSession& operator=(const UninstallSession&) = delete;

  // False when the dispatch window could not be made: then no report, the
  // finish included, would ever reach this thread.
  bool has_dispatch_window() const;

  // Runs the reports still queued (they may still reach the wizard's window,
  // so the caller keeps it until this returns), then destroys the dispatch
  // window; reports posted later are dropped. Only the first call acts.
  void End();

 private:
  bool ended_ = false;
};

#endif  // TRELLUNE_ENGINE_STARTUP_UNINSTALL_SESSION_H_
