// Runs the uninstall script on a worker thread of its own and carries every
// report of the script to the UI thread, where the wizard's callbacks are
// called. The window never sees the worker: each report becomes a task posted
// to the UI task dispatcher, and the dispatcher runs the tasks in the order
// they were posted.
#ifndef TRELLUNE_ENGINE_SWEEPORA_COMPOSER_H_
#define TRELLUNE_ENGINE_SWEEPORA_COMPOSER_H_

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class CTidovanScript;

// A state the engine reports to the window. The engine sends one value.
enum eState {
  // The script did not start: no script object, or no settings store.
  eStateNotStarted = 3,
};

// Reports as the window receives them; each may be empty (then skipped).
// Always called on the UI thread.
using ProgressCallback = std::function<void(const std::wstring& message, int percent)>;
using StateCallback = std::function<void(const eState& state)>;
using FinishCallback = std::function<void()>;

class CSweeporaComposer {
 public:
  CSweeporaComposer();
  ~CSweeporaComposer();
  CSweeporaComposer(const CSweeporaComposer&) = delete;
  CSweeporaComposer& operator=(const CSweeporaComposer&) = delete;

  // On the UI thread (the thread that created the dispatch window). Returns -1
  // when |script| is null: nothing is stored, no thread starts and earlier
  // callbacks stay. Otherwise stores copies of the three callbacks (replacing
  // earlier ones), starts a detached worker thread running Run(script) and
  // returns 0. |script| is not owned and must outlive the worker (see
  // WaitForWorkers). A thread that cannot be created throws std::system_error
  // after the callbacks were stored.
  int Start(CTidovanScript* script,
            const ProgressCallback& progress,
            const StateCallback& state,
            const FinishCallback& finish);

  // The worker's body: with a null |script| posts eStateNotStarted; otherwise
  // points the script at this composer and runs it to its end.
  void Run(CTidovanScript* script);

  // Callable from any thread; each returns at once. Each posts one task that,
  // when the UI thread runs it, calls the callback stored at that moment (not
  // at posting) when it is set. |message| is copied. A post that fails (no
  // dispatch window) is dropped and its task freed.
  void PostProgress(const std::wstring& message, int percent);
  void PostState(eState state);
  void PostFinish();

  // True while a worker started by Start has not finished Run.
  bool IsWorkerRunning() const;

  // Blocks the caller until no worker started by Start is running any more.
  // Start-up calls this after the window's loop has ended, so that nothing a
  // worker uses (script, settings store, this composer) is destroyed under it.
  // Do not call it from a worker.
  void WaitForWorkers();

 private:
  void WorkerStarted();
  void WorkerFinished();

  ProgressCallback progress_;
  StateCallback state_;
  FinishCallback finish_;

  mutable std::mutex workers_lock_;
  std::condition_variable workers_done_;
  int running_workers_ = 0;
};

// The process-wide composer, created during static initialisation and
// destroyed at process exit. Never null once main code runs.
const std::shared_ptr<CSweeporaComposer>& GetSweeporaComposer();

#endif  // TRELLUNE_ENGINE_SWEEPORA_COMPOSER_H_
