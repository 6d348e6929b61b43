#include "engine/ui_task_dispatcher.h"

#include <atomic>
#include <memory>

const wchar_t kUiTaskDispatchClass[] = L"Trellune_UITask_Dispatch_Class";
const wchar_t kUiTaskDispatchWindow[] = L"Trellune_UITask_Dispatch_Window";

namespace {
// Written by the UI thread, read by posting threads.
std::atomic<HWND> g_dispatch_window{nullptr};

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
  HWND window = g_dispatch_window;
  if (!window ||
      !PostMessageW(window, WM_UITASK, 0, reinterpret_cast<LPARAM>(holder.get()))) {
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
  HWND window = g_dispatch_window.exchange(nullptr);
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
