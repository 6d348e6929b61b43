#include "tools/linqora_sim/script_run.h"

#include <chrono>

namespace linqora_sim {

namespace {

// What the thread owns: its share of the run and its hold on this library.
struct ThreadStart {
  std::shared_ptr<ScriptRun> run;
  HMODULE module;
};

}  // namespace

ScriptRun::ScriptRun(CLinqoraManager::DeviceEventCallback* callback,
                     std::vector<SimDevice*> devices, std::vector<ScriptStep> script,
                     unsigned repeat)
    : callback_(callback),
      devices_(std::move(devices)),
      script_(std::move(script)),
      repeat_(repeat),
      stop_event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      present_(devices_.size(), false) {}

ScriptRun::~ScriptRun() {
  if (stop_event_)
    CloseHandle(stop_event_);
}

bool ScriptRun::Start(const std::shared_ptr<ScriptRun>& run) {
  if (!run->stop_event_)
    return false;
  // The library must stay loaded while the thread runs, even if the library
  // that loaded it unloads meanwhile: the thread holds its own reference and
  // drops it as it ends.
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                          reinterpret_cast<LPCWSTR>(&ScriptRun::ThreadMain), &module)) {
    return false;
  }
  auto* start = new ThreadStart{run, module};
  HANDLE thread = CreateThread(nullptr, 0, &ScriptRun::ThreadMain, start, 0, nullptr);
  if (!thread) {
    delete start;
    FreeLibrary(module);
    return false;
  }
  CloseHandle(thread);
  return true;
}

DWORD WINAPI ScriptRun::ThreadMain(void* param) {
  HMODULE module;
  {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(param));
    module = start->module;
    start->run->thread_id_.store(GetCurrentThreadId());
    start->run->Play();
  }
  FreeLibraryAndExitThread(module, 0);
}

void ScriptRun::Play() {
  for (unsigned round = 0; round < repeat_; ++round) {
    for (const ScriptStep& step : script_) {
      if (stopped_.load())
        return;
      if (step.kind == ScriptStep::Kind::kWait) {
        if (WaitForSingleObject(stop_event_, step.wait_ms) != WAIT_TIMEOUT)
          return;
        continue;
      }
      Deliver(step);
    }
  }
}

void ScriptRun::Deliver(const ScriptStep& step) {
  std::lock_guard<std::timed_mutex> hold(delivery_lock_);
  if (stopped_.load() || step.device >= devices_.size())
    return;
  const bool arrive = step.kind == ScriptStep::Kind::kArrive;
  if (present_[step.device] == arrive)
    return;
  present_[step.device] = arrive;
  SimDevice* device = devices_[step.device];
  if (arrive)
    callback_->OnDeviceArrived(device);
  else
    callback_->OnDeviceLeft(device);
}

void ScriptRun::Stop() {
  stopped_.store(true);
  SetEvent(stop_event_);
  if (GetCurrentThreadId() == thread_id_.load())
    return;
  // A thread ended by process exit may never release the lock, hence the bound.
  if (delivery_lock_.try_lock_for(std::chrono::seconds(5)))
    delivery_lock_.unlock();
}

}  // namespace linqora_sim
