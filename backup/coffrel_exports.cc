// The library's two exports. The manager is a function-local static: built
// once on the first call (thread-safe), destroyed when the library unloads.

#include "backup/linqora/linqora.h"
#include "backup/linqora_service_manager.h"
#include "backup/public/coffrel.h"

extern "C" iMobileDeviceManager* GetCoffrel() {
  try {
    static LinqoraServiceManager manager(GetLinqoraManager());
    return &manager;
  } catch (...) {
    // Only an allocation failure can land here; the next call tries again.
    return nullptr;
  }
}

extern "C" void ReleaseCoffrel() {
  // Nothing to do: the manager lives until the library is unloaded.
}
