#include "base/at_exit.h"

namespace base {

namespace {

// The manager that receives registrations; managers form a stack through
// their previous_manager_ links.
AtExitManager* g_top_manager = nullptr;

}  // namespace

AtExitManager::AtExitManager() : previous_manager_(g_top_manager) {
  g_top_manager = this;
}

AtExitManager::~AtExitManager() {
  ProcessCallbacksNow();
  g_top_manager = previous_manager_;
}

void AtExitManager::RegisterCallback(Callback func, void* param) {
  if (!g_top_manager || !func) return;
  AutoLock hold(g_top_manager->lock_);
  g_top_manager->stack_.push_back([func, param] { func(param); });
}

void AtExitManager::ProcessCallbacksNow() {
  if (!g_top_manager) return;
  AtExitManager* manager = g_top_manager;
  AutoLock hold(manager->lock_);
  while (!manager->stack_.empty()) {
    // Taken off the stack before it runs, so a callback that registers another
    // one sees a consistent stack (the lock is re-entrant on this thread).
    std::function<void()> callback = std::move(manager->stack_.back());
    manager->stack_.pop_back();
    callback();
  }
}

}  // namespace base
