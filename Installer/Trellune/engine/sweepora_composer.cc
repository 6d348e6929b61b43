#include "engine/sweepora_composer.h"

#include <thread>

#include "engine/tidovan_script.h"
#include "engine/ui_task_dispatcher.h"

namespace {
// Created during static initialisation, before the entry point runs.
const std::shared_ptr<CSweeporaComposer> g_sweepora_composer =
    std::make_shared<CSweeporaComposer>();
}  // namespace

CSweeporaComposer::CSweeporaComposer() = default;

CSweeporaComposer::~CSweeporaComposer() = default;

int CSweeporaComposer::Start(CTidovanScript* script,
                             const ProgressCallback& progress,
                             const StateCallback& state,
                             const FinishCallback& finish) {
  if (!script)
    return -1;
  progress_ = progress;
  state_ = state;
  finish_ = finish;
  // Counted before the thread exists, so that a wait that follows Start at
  // once cannot miss the worker.
  WorkerStarted();
  try {
    std::thread worker([this, script] {
      Run(script);
      WorkerFinished();
    });
    // Nothing joins the worker; WaitForWorkers is how start-up outlives it.
    worker.detach();
  } catch (...) {
    WorkerFinished();
    throw;
  }
  return 0;
}

void CSweeporaComposer::Run(CTidovanScript* script) {
  if (!script) {
    PostState(eStateNotStarted);
    return;
  }
  script->set_composer(this);
  script->Run();
}

// Each task reads the member when it runs on the UI thread, not when it was
// posted: the members are only ever touched on that thread.
void CSweeporaComposer::PostProgress(const std::wstring& message, int percent) {
  PostUiTask([this, message, percent] {
    if (progress_)
      progress_(message, percent);
  });
}

void CSweeporaComposer::PostState(eState state) {
  PostUiTask([this, state] {
    if (state_)
      state_(state);
  });
}

void CSweeporaComposer::PostFinish() {
  PostUiTask([this] {
    if (finish_)
      finish_();
  });
}

bool CSweeporaComposer::IsWorkerRunning() const {
  std::lock_guard<std::mutex> lock(workers_lock_);
  return running_workers_ > 0;
}

void CSweeporaComposer::WaitForWorkers() {
  std::unique_lock<std::mutex> lock(workers_lock_);
  workers_done_.wait(lock, [this] { return running_workers_ == 0; });
}

void CSweeporaComposer::WorkerStarted() {
  std::lock_guard<std::mutex> lock(workers_lock_);
  ++running_workers_;
}

void CSweeporaComposer::WorkerFinished() {
  // Notified under the lock: a waiter that wakes may let the process go on
  // to destroy this object, so the worker touches nothing after unlocking.
  std::lock_guard<std::mutex> lock(workers_lock_);
  --running_workers_;
  workers_done_.notify_all();
}

const std::shared_ptr<CSweeporaComposer>& GetSweeporaComposer() {
  return g_sweepora_composer;
}
