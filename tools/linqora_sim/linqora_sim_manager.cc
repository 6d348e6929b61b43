#include "tools/linqora_sim/linqora_sim_manager.h"

#include "tools/linqora_sim/script_run.h"

namespace linqora_sim {

LinqoraSimManager* LinqoraSimManager::Instance() {
  // Leaked on purpose: devices handed out must outlive every caller, and no
  // clean-up may run while the process ends with the script thread gone.
  static LinqoraSimManager* const instance = new LinqoraSimManager();
  return instance;
}

void LinqoraSimManager::RegisterEventCallback(DeviceEventCallback* callback) {
  StopEvents();
  if (!callback)
    return;
  const DeviceSettings settings = ReadDeviceSettings();
  std::shared_ptr<ScriptRun> run;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Fresh device objects each time: a caller may still hold the earlier ones.
    std::vector<SimDevice*> devices;
    for (size_t i = 0; i < settings.device_count; ++i) {
      devices_.push_back(std::make_unique<SimDevice>(SimDevice::MakeIdentity(
          settings.identifiers[i], settings.names[i], settings.flags22[i], i)));
      devices.push_back(devices_.back().get());
    }
    run = std::make_shared<ScriptRun>(callback, std::move(devices), settings.script,
                                      settings.repeat);
    current_run_ = run;
  }
  ScriptRun::Start(run);
}

void LinqoraSimManager::StopEvents() {
  std::shared_ptr<ScriptRun> run;
  {
    std::lock_guard<std::mutex> hold(lock_);
    run.swap(current_run_);
  }
  if (run)
    run->Stop();
}

}  // namespace linqora_sim

// The library's one export (undecorated through Linqora.def).
extern "C" CLinqoraManager* GetLinqoraManager() {
  try {
    return linqora_sim::LinqoraSimManager::Instance();
  } catch (...) {
    return nullptr;
  }
}
