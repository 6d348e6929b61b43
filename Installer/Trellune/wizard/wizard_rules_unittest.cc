/*
 * Checks the wizard rules against tables of cases: handler lookup in a four-row click list, Enter,
 * Escape and one other key in each window state, which system commands are swallowed, background
 * flags for pages inside and outside 0..2, and percent text down to INT_MIN. Each row is named
 * through SCOPED_TRACE, so a failure shows which case broke.
 */
#include "wizard/wizard_rules.h"

#include <gtest/gtest.h>

namespace wizard {
namespace {

TEST(WizardRulesTest, HandlerLookupIsExactFirstMatchAndSkipsUnnamedRows) {
  std::vector<std::wstring> calls;
  // record(tag) builds a handler that appends tag to calls, so running the entry that was found
  // shows which row the lookup returned.
  auto record = [&calls](const wchar_t* tag) {
    return [&calls, tag](TNotifyUI&) { calls.push_back(tag); };
  };
  NotifyHandlerTable table;
  // The unnamed row comes first and two rows share btnClose, so getting "first" shows both that
  // unnamed rows are skipped and that the earliest match wins.
  table[L"click"] = {{L"", record(L"unnamed")},
                     {L"btnClose", record(L"first")},
                     {L"btnClose", record(L"second")},
                     {L"btnMin", record(L"min")}};
  struct Case {
    const wchar_t* type;
    const wchar_t* sender;
    const wchar_t* expected;  // null: no handler
  } cases[] = {
      {L"click", L"btnClose", L"first"},
      {L"click", L"btnMin", L"min"},
      {L"click", L"btnclose", nullptr},   // letter case matters
      {L"click", L"BTNMIN", nullptr},
      {L"click", L"", nullptr},           // an unnamed sender never matches
      {L"click", L"btnClose ", nullptr},
      {L"selectchanged", L"btnClose", nullptr},
      {L"Click", L"btnClose", nullptr},
  };
  for (const Case& c : cases) {
    const NotifyHandlerEntry* entry = FindNotifyHandler(table, c.type, c.sender);
    SCOPED_TRACE(std::wstring(c.type) + L"/" + c.sender);
    if (c.expected == nullptr) {
      EXPECT_EQ(nullptr, entry);
      continue;
    }
    ASSERT_NE(nullptr, entry);
    // calls is cleared for each case, so the single recorded call can only come from this entry.
    calls.clear();
    TNotifyUI msg;
    entry->handler(msg);
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(c.expected, calls[0]);
  }
}

// The window's three states as DecideDefaultKey is told them.
struct WizardState {
  const char* name;
  bool running;
  bool completed;
};
// Each state fixes both flags, and none of the three has running and completed true together.
const WizardState kWelcome = {"welcome", false, false};
const WizardState kUninstalling = {"uninstalling", true, false};
const WizardState kFinished = {"finished", false, true};

// What the key does: an action left to the default processing too, or
// taken from it (handled).
DefaultKeyDecision Passes(DefaultKeyAction action) { return {action, false}; }
DefaultKeyDecision Taken(DefaultKeyAction action) { return {action, true}; }

// Enter is never taken from the default processing in any state, while Escape always is, with no
// action.
TEST(WizardRulesTest, DefaultKeysInEveryState) {
  const auto kNothing = DefaultKeyAction::kNothing;
  const auto kStart = DefaultKeyAction::kStartUninstall;
  const auto kClose = DefaultKeyAction::kCloseWindow;
  struct Case {
    WPARAM key;
    WizardState state;
    DefaultKeyDecision expected;
  } cases[] = {
      {VK_RETURN, kWelcome, Passes(kStart)},
      {VK_RETURN, kUninstalling, Passes(kNothing)},
      {VK_RETURN, kFinished, Passes(kClose)},
      {VK_ESCAPE, kWelcome, Taken(kNothing)},
      {VK_ESCAPE, kUninstalling, Taken(kNothing)},
      {VK_ESCAPE, kFinished, Taken(kNothing)},
      {VK_SPACE, kWelcome, Passes(kNothing)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " " << c.state.name);
    DefaultKeyDecision decision = DecideDefaultKey(c.key, c.state.running, c.state.completed);
    EXPECT_EQ(c.expected.action, decision.action);
    EXPECT_EQ(c.expected.handled, decision.handled);
  }
}

TEST(WizardRulesTest, OnlySystemCloseWhileRunningIsSwallowed) {
  EXPECT_TRUE(SwallowsSystemCommand(SC_CLOSE, true));
  // The system sets the low four bits itself (e.g. from the keyboard).
  EXPECT_TRUE(SwallowsSystemCommand(SC_CLOSE | 0x2, true));
  EXPECT_FALSE(SwallowsSystemCommand(SC_CLOSE, false));
  EXPECT_FALSE(SwallowsSystemCommand(SC_MINIMIZE, true));
  EXPECT_FALSE(SwallowsSystemCommand(SC_MOVE, true));
  EXPECT_FALSE(SwallowsSystemCommand(SC_KEYMENU, true));
}

TEST(WizardRulesTest, ExactlyOneBackgroundPerPageAndNoneChangedOutside) {
  for (int page = 0; page < 3; ++page) {
    // Every flag starts true, so each false in the result must have been written by the function.
    bool visible[3] = {true, true, true};
    ASSERT_TRUE(BackgroundsForPage(page, visible));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(i == page, visible[i]) << page << "/" << i;
  }
  for (int page : {-1, 3, 100}) {
    // A mixed pattern shows that an out-of-range page leaves every flag exactly as it was.
    bool visible[3] = {true, false, true};
    EXPECT_FALSE(BackgroundsForPage(page, visible));
    EXPECT_TRUE(visible[0] && !visible[1] && visible[2]);
  }
}

TEST(WizardRulesTest, PercentText) {
  EXPECT_EQ(L"0%", FormatPercent(0));
  EXPECT_EQ(L"40%", FormatPercent(40));
  EXPECT_EQ(L"100%", FormatPercent(100));
  EXPECT_EQ(L"-5%", FormatPercent(-5));
  // The most negative int must come out with its sign and all of its digits.
  EXPECT_EQ(L"-2147483648%", FormatPercent(INT_MIN));
}

}  // namespace
}  // namespace wizard
