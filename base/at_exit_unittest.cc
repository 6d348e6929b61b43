/*
 * Checks the order in which AtExitManager runs callbacks. Callbacks run newest first, whether at
 * destruction or on ProcessCallbacksNow; this includes callbacks registered by a running callback,
 * each manager runs only its own, and nothing runs without a manager. Each test clears g_order
 * first, since Record and RegisterC append one character to it per call.
 */
#include "base/at_exit.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

std::string g_order;

void Record(void* tag) {
  g_order += *static_cast<const char*>(tag);
}

const char kA = 'a', kB = 'b', kC = 'c';

// Appends 'r', then registers Record for 'c' while the manager is running its callbacks. The new
// entry goes on top of the older 'a', so the same pass runs it next, giving "rca".
void RegisterC(void*) {
  g_order += 'r';
  AtExitManager::RegisterCallback(Record, const_cast<char*>(&kC));
}

TEST(AtExitTest, RunsCallbacksLastRegisteredFirst) {
  g_order.clear();
  {
    AtExitManager manager;
    AtExitManager::RegisterCallback(Record, const_cast<char*>(&kA));
    AtExitManager::RegisterCallback(Record, const_cast<char*>(&kB));
    EXPECT_EQ("", g_order);
  }
  EXPECT_EQ("ba", g_order);
}

TEST(AtExitTest, ProcessCallbacksNowEmptiesTheStack) {
  g_order.clear();
  AtExitManager manager;
  AtExitManager::RegisterCallback(Record, const_cast<char*>(&kA));
  AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ("a", g_order);
  AtExitManager::ProcessCallbacksNow();
  EXPECT_EQ("a", g_order);
}

TEST(AtExitTest, CallbackRegisteredWhileRunningAlsoRuns) {
  g_order.clear();
  {
    AtExitManager manager;
    AtExitManager::RegisterCallback(Record, const_cast<char*>(&kA));
    AtExitManager::RegisterCallback(RegisterC, nullptr);
  }
  EXPECT_EQ("rca", g_order);
}

// The inner manager runs only 'b' when destroyed. The outer one becomes current again, so 'c'
// lands above 'a' and the outer destructor adds "ca".
TEST(AtExitTest, NestedManagerRestoresThePreviousOne) {
  g_order.clear();
  {
    AtExitManager outer;
    AtExitManager::RegisterCallback(Record, const_cast<char*>(&kA));
    {
      AtExitManager inner;
      AtExitManager::RegisterCallback(Record, const_cast<char*>(&kB));
    }
    EXPECT_EQ("b", g_order);
    AtExitManager::RegisterCallback(Record, const_cast<char*>(&kC));
  }
  EXPECT_EQ("bca", g_order);
}

// Registering with no current manager drops 'a', so neither ProcessCallbacksNow nor a later
// manager's destruction runs it.
TEST(AtExitTest, WithoutManagerCallbacksAreDropped) {
  g_order.clear();
  AtExitManager::RegisterCallback(Record, const_cast<char*>(&kA));
  AtExitManager::ProcessCallbacksNow();
  { AtExitManager later; }
  EXPECT_EQ("", g_order);
}

}  // namespace
}  // namespace base
