#ifndef BASE_AT_EXIT_H_
#define BASE_AT_EXIT_H_

#include <functional>
#include <vector>

#include "base/synchronization/lock.h"

namespace base {

// Runs clean-up callbacks at a well-defined point instead of during static
// destruction. The program's entry point owns one on its stack; whatever
// registers a callback while it is current has it run when that manager is
// destroyed, last registered first.
//
// Managers nest: constructing one makes it current and remembers the previous
// one, which becomes current again when the new one is destroyed.
class AtExitManager {
 public:
  using Callback = void (*)(void*);

  AtExitManager();
  // Runs ProcessCallbacksNow, then restores the previous manager.
  ~AtExitManager();
  AtExitManager(const AtExitManager&) = delete;
  AtExitManager& operator=(const AtExitManager&) = delete;

  // Pushes |func|(|param|) on the current manager's stack. Without a current
  // manager the callback is dropped (it never runs).
  static void RegisterCallback(Callback func, void* param);

  // Runs and removes the callbacks of the current manager, newest first, until
  // none is left, including any that a callback registers meanwhile. The
  // manager's lock is held while they run.
  static void ProcessCallbacksNow();

 private:
  Lock lock_;
  std::vector<std::function<void()>> stack_;
  AtExitManager* previous_manager_;
};

}  // namespace base

#endif  // BASE_AT_EXIT_H_
