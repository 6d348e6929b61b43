// The wizard's progress on its taskbar button, through the shell's
// ITaskbarList3. One process-wide record, created on first use; used on the
// UI thread only.
#ifndef TRELLUNE_WIZARD_TASKBAR_PROGRESS_H_
#define TRELLUNE_WIZARD_TASKBAR_PROGRESS_H_

#include <windows.h>
#include <shobjidl.h>

#include "engine/util/scoped_win.h"

class TaskbarProgress {
 public:
  // The process-wide record; created with thread-safe initialisation and
  // kept until the process ends.
  static TaskbarProgress& Instance();

  // Unless an interface is already held or an earlier attempt failed:
  // remembers |window| as the window whose button shows the progress and
  // creates the shell's taskbar list (in-process server). COM must be
  // initialised on the calling thread. When no interface results, the
  // record is marked failed and never tries again.
  void Attach(HWND window);

  // Shows |position| of 100 on the remembered window's button (nothing
  // without an interface). The position is widened with its sign. The
  // taskbar state is left to the shell.
  void SetProgress(int position);

  // Releases the interface, so that no later report reaches it. The failed
  // mark stays as it is.
  void Release();

  bool HasInterface() const { return taskbar_.is_valid(); }
  bool failed() const { return failed_; }
  HWND window() const { return window_; }
  // What the last SetProgressValue call answered (E_POINTER before any).
  HRESULT last_result() const { return last_result_; }

 private:
  TaskbarProgress() = default;

  ScopedComPtr<ITaskbarList3> taskbar_;
  HWND window_ = nullptr;
  bool failed_ = false;
  HRESULT last_result_ = E_POINTER;
};

#endif  // TRELLUNE_WIZARD_TASKBAR_PROGRESS_H_
