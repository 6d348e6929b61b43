#include "engine/ui_task_dispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class UiTaskDispatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateDispatchWindow();
    ASSERT_NE(nullptr, GetDispatchWindow());
  }
  void TearDown() override { DestroyDispatchWindow(); }
};

TEST_F(UiTaskDispatcherTest, WindowIsMessageOnlyWithItsClass) {
  wchar_t name[64] = {};
  ASSERT_NE(0, GetClassNameW(GetDispatchWindow(), name, 64));
  EXPECT_STREQ(L"Trellune_UITask_Dispatch_Class", name);
  EXPECT_EQ(0x0402u, WM_UITASK);
  EXPECT_EQ(GetDispatchWindow(),
            FindWindowExW(HWND_MESSAGE, nullptr, L"Trellune_UITask_Dispatch_Class",
                          L"Trellune_UITask_Dispatch_Window"));
}

// A worker posts while the UI thread is busy; afterwards the UI thread runs
// every task once, in posting order, on itself.
TEST_F(UiTaskDispatcherTest, TasksFromAWorkerRunInOrderOnTheUiThread) {
  const DWORD ui_thread = GetCurrentThreadId();
  std::vector<int> order;
  bool all_on_ui_thread = true;
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) {
      PostUiTask([&, i] {
        order.push_back(i);
        all_on_ui_thread = all_on_ui_thread && GetCurrentThreadId() == ui_thread;
      });
    }
  });
  worker.join();
  EXPECT_TRUE(order.empty());  // nothing runs until the UI thread dispatches
  PumpUiTasks();
  ASSERT_EQ(200u, order.size());
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(i, order[i]);
  EXPECT_TRUE(all_on_ui_thread);
  PumpUiTasks();
  EXPECT_EQ(200u, order.size());  // each exactly once
}

// The ordinary message loop of the thread runs the tasks, too.
TEST_F(UiTaskDispatcherTest, OrdinaryMessageLoopRunsTasks) {
  int runs = 0;
  PostUiTask([&] { ++runs; });
  PostUiTask([&] { ++runs; PostQuitMessage(0); });
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0)
    DispatchMessageW(&message);
  EXPECT_EQ(2, runs);
}

TEST_F(UiTaskDispatcherTest, PumpOnEmptyQueueReturnsAtOnce) {
  PumpUiTasks();
  int runs = 0;
  PostUiTask([&] { ++runs; });
  PumpUiTasks();
  PumpUiTasks();
  EXPECT_EQ(1, runs);
}

// Tasks that throw or hold nothing do not stop the ones after them.
TEST_F(UiTaskDispatcherTest, ThrowingOrEmptyTaskDoesNotStopTheQueue) {
  int runs = 0;
  PostUiTask([] { throw std::runtime_error("task failed"); });
  PostUiTask(std::function<void()>());
  PostUiTask([&] { ++runs; });
  PumpUiTasks();
  EXPECT_EQ(1, runs);
}

// After the end of a message loop, tasks still waiting are run by the pump.
TEST_F(UiTaskDispatcherTest, TaskPostedAfterLoopEndStillRunsInPump) {
  PostQuitMessage(0);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0)
    DispatchMessageW(&message);
  int runs = 0;
  PostUiTask([&] { ++runs; });
  PumpUiTasks();
  EXPECT_EQ(1, runs);
}

TEST(UiTaskDispatcherLifetimeTest, TaskPostedAfterDestroyNeverRunsAndIsFreed) {
  CreateDispatchWindow();
  DestroyDispatchWindow();
  EXPECT_EQ(nullptr, GetDispatchWindow());

  auto token = std::make_shared<int>(0);
  bool ran = false;
  EXPECT_FALSE(PostUiTask([&ran, token] { ran = true; }));
  EXPECT_EQ(1, token.use_count());  // the task and its capture are gone
  PumpUiTasks();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageW(&message);
  EXPECT_FALSE(ran);
}

TEST(UiTaskDispatcherLifetimeTest, TasksQueuedAtDestroyNeverRunAndAreFreed) {
  CreateDispatchWindow();
  auto token = std::make_shared<int>(0);
  bool ran = false;
  EXPECT_TRUE(PostUiTask([&ran, token] { ran = true; }));
  EXPECT_EQ(2, token.use_count());
  DestroyDispatchWindow();
  EXPECT_EQ(1, token.use_count());
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageW(&message);
  EXPECT_FALSE(ran);
}

// A post that has read the window while the UI thread destroys it: the post
// is held between reading and posting until the destruction has drained the
// queue and the window receives WM_DESTROY (or, when the destruction waits for
// the post, for a second). Its task must be run or freed, never left behind in
// the queue of a window that is gone.
HANDLE g_window_read = nullptr;
HANDLE g_in_destroy = nullptr;
HANDLE g_posted = nullptr;
WNDPROC g_dispatch_proc = nullptr;

void HoldPostAfterRead() {
  SetUiTaskPostHookForTesting(nullptr);  // the first post only
  SetEvent(g_window_read);
  WaitForSingleObject(g_in_destroy, 1000);
}

LRESULT CALLBACK WatchDestroy(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    SetEvent(g_in_destroy);
    WaitForSingleObject(g_posted, 5000);
  }
  return CallWindowProcW(g_dispatch_proc, window, message, wparam, lparam);
}

TEST(UiTaskDispatcherLifetimeTest, TaskPostedWhileTheWindowGoesIsNeverLost) {
  g_window_read = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_in_destroy = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_posted = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CreateDispatchWindow();
  HWND window = GetDispatchWindow();
  ASSERT_NE(nullptr, window);
  g_dispatch_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchDestroy)));

  auto token = std::make_shared<int>(0);
  SetUiTaskPostHookForTesting(HoldPostAfterRead);
  std::thread worker([token] {
    PostUiTask([token] {});
    SetEvent(g_posted);
  });
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(g_window_read, 10000));
  DestroyDispatchWindow();
  worker.join();
  // Whatever became of the messages of the destroyed window, none holds a task.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageW(&message);
  EXPECT_EQ(1, token.use_count());
  for (HANDLE event : {g_window_read, g_in_destroy, g_posted})
    CloseHandle(event);
}

}  // namespace
