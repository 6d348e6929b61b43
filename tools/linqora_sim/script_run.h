// One playing of the arrival and departure script: a thread of its own that
// delivers device events to one registered callback until the script ends or
// the run is stopped.

#ifndef TOOLS_LINQORA_SIM_SCRIPT_RUN_H_
#define TOOLS_LINQORA_SIM_SCRIPT_RUN_H_

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "backup/linqora/linqora.h"
#include "tools/linqora_sim/sim_device.h"
#include "tools/linqora_sim/sim_settings.h"

namespace linqora_sim {

class ScriptRun {
 public:
  // |callback| and |devices| are not owned; the devices must outlive the run.
  ScriptRun(CLinqoraManager::DeviceEventCallback* callback,
            std::vector<SimDevice*> devices, std::vector<ScriptStep> script,
            unsigned repeat);
  ~ScriptRun();
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;

  // Starts the run's thread, which keeps |run| and this library loaded until
  // it ends. False when the thread cannot be started.
  static bool Start(const std::shared_ptr<ScriptRun>& run);

  // Ends the run: no event is delivered once this returns. Called on the run's
  // own thread (from inside a callback) it only marks the run stopped; on any
  // other thread it also waits, at most five seconds, for an event being
  // delivered to return. It never waits for the thread itself to end, so it
  // is safe while a library is being unloaded.
  void Stop();

 private:
  static DWORD WINAPI ThreadMain(void* start);
  void Play();
  void Deliver(const ScriptStep& step);

  CLinqoraManager::DeviceEventCallback* const callback_;
  const std::vector<SimDevice*> devices_;
  const std::vector<ScriptStep> script_;
  const unsigned repeat_;
  HANDLE stop_event_;  // manual reset; wakes the thread from a pause
  std::atomic<bool> stopped_{false};
  std::atomic<DWORD> thread_id_{0};
  // Held while an event is delivered, so that Stop can wait for it.
  std::timed_mutex delivery_lock_;
  std::vector<bool> present_;  // only touched on the run's thread
};

}  // namespace linqora_sim

#endif  // TOOLS_LINQORA_SIM_SCRIPT_RUN_H_
