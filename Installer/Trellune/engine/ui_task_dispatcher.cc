#include "engine/ui_task_dispatcher.h"

#include <atomic>
#include <memory>

const wchar_t kUiTaskDispatchClass[] = L"Trellune_UITask_Dispatch_Class";
const wchar_t kUiTaskDispatchWindow[] = L"Trellune_UITask_Dispatch_Window";

namespace {
// Written by the UI thread, read by posting threads.
std::atomic<HWND> g_dispatch_window{nullptr};
// Held shared by a post from reading the window to its PostMessageW, and
// exclusively by the destruction while it clears the window: a post that saw
// the window has then landed in the queue before the destruction drains it,
// never between the drain and DestroyWindow, whose queue nobody frees.
SRWLOCK g_post_lock = SRWLOCK_INIT;
std::atomic<void (*)()> g_post_hook{nullptr};

LRESULT CALLBACK DispatchWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_UITASK) {
    std::unique_ptr<UiTask> task(reinterpret_cast<UiTask*>(lparam));
    // An exception cannot unwind through the system's frames around this
    // procedure (the process would end), so it stops here, as the message loop
    // would have stopped it; an empty callable is simply skipped.
    try {
      if (task && task->callable)
        task->callable();
    } catch (...) {
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}
}  // namespace

void CreateDispatchWindow() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = DispatchWindowProc;
  window_class.hInstance = instance;
  window_class.hCursor = GetCursor();
  window_class.lpszClassName = kUiTaskDispatchClass;
  // Registering a second time (a dispatcher made again after destruction)
  // fails harmlessly; the class is still there.
  RegisterClassExW(&window_class);
  g_dispatch_window = CreateWindowExW(0, kUiTaskDispatchClass, kUiTaskDispatchWindow, 0, 0, 0,
                                      0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
}

bool PostUiTask(std::function<void()> task) {
  auto holder = std::make_unique<UiTask>(std::move(task));
  AcquireSRWLockShared(&g_post_lock);
  HWND window = g_dispatch_window;
  if (void (*hook)() = g_post_hook.load())
    hook();
  const bool posted =
      window && PostMessageW(window, WM_UITASK, 0, reinterpret_cast<LPARAM>(holder.get()));
  ReleaseSRWLockShared(&g_post_lock);
  if (!posted) {
    // Nobody will ever receive it: free it here instead of leaking it.
    return false;
  }
  holder.release();  // Owned by the queued message now.
  return true;
}

void PumpUiTasks() {
  HWND window = g_dispatch_window;
  if (!window)
    return;
  MSG message;
  while (PeekMessageW(&message, window, WM_USER + 1, WM_UITASK, PM_REMOVE))
    DispatchMessageW(&message);
}

void DestroyDispatchWindow() {
  AcquireSRWLockExclusive(&g_post_lock);
  HWND window = g_dispatch_window.exchange(nullptr);
  ReleaseSRWLockExclusive(&g_post_lock);
  if (!window)
    return;
  // Tasks still queued die with the window; free them rather than leak them.
  MSG message;
  while (PeekMessageW(&message, window, WM_UITASK, WM_UITASK, PM_REMOVE))
    delete reinterpret_cast<UiTask*>(message.lParam);
  DestroyWindow(window);
}

HWND GetDispatchWindow() {
  return g_dispatch_window;
}

void SetUiTaskPostHookForTesting(void (*hook)()) {
  g_post_hook = hook;
}
