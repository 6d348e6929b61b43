// Runs tasks posted from any thread on the UI thread, through a hidden
// message-only window whose messages the UI thread's ordinary message loop
// dispatches. Controls of the skinned toolkit may only be touched on the UI
// thread; this is how the worker's reports reach them.
#ifndef TRELLUNE_ENGINE_UI_TASK_DISPATCHER_H_
#define TRELLUNE_ENGINE_UI_TASK_DISPATCHER_H_

#include <windows.h>

#include <functional>

// The message carrying a task: wParam 0, lParam the UiTask's address.
constexpr UINT WM_UITASK = WM_USER + 2;

// The window class and name of the dispatch window.
extern const wchar_t kUiTaskDispatchClass[];   // "Trellune_UITask_Dispatch_Class"
extern const wchar_t kUiTaskDispatchWindow[];  // "Trellune_UITask_Dispatch_Window"

// One posted callable. An empty callable is skipped, and an exception thrown
// by the callable ends at the window procedure. Created by the posting thread, owned by its queued
// message, deleted by the window procedure after it has run.
struct UiTask {
  explicit UiTask(std::function<void()> fn) : callable(std::move(fn)) {}
  std::function<void()> callable;
};

// Creates the dispatch window on the calling thread, which becomes the thread
// that runs the tasks. Call on the UI thread before any task is posted.
// Failure is not reported: the handle stays null and posted tasks never run.
void CreateDispatchWindow();

// Queues |task| for the UI thread and returns at once; callable from any
// thread. Returns false when the post failed (no dispatch window): the task is
// then freed at once and never runs.
bool PostUiTask(std::function<void()> task);

// On the UI thread: runs every task still queued for the dispatch window, in
// posting order, and returns when none is left. Returns at once when the
// queue is empty.
void PumpUiTasks();

// Destroys the dispatch window and clears its handle; tasks posted afterwards
// are freed at once and never run.
void DestroyDispatchWindow();

// The dispatch window, or null before CreateDispatchWindow and after
// DestroyDispatchWindow.
HWND GetDispatchWindow();

// For tests: |hook| runs on the posting thread inside PostUiTask, after it has
// read the dispatch window and before it posts to it, so that a test can hold
// a post at that moment. Null, the default, runs nothing.
void SetUiTaskPostHookForTesting(void (*hook)());

#endif  // TRELLUNE_ENGINE_UI_TASK_DISPATCHER_H_
