// The wizard window's decisions, kept apart from Win32 so that they are
// tested with plain tables: which handler serves a notification, what Enter,
// Escape and the system close do in each state, which background goes with
// which page, and how a position reads as a percentage.
#ifndef TRELLUNE_WIZARD_WIZARD_RULES_H_
#define TRELLUNE_WIZARD_WIZARD_RULES_H_

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolkit/ui_interfaces.h"

namespace wizard {

// One row of the handler table: the control it serves and what it does.
struct NotifyHandlerEntry {
  std::wstring control_name;
  std::function<void(TNotifyUI&)> handler;
};

// Notification type ("click", ...) to its rows, tried in order.
using NotifyHandlerTable = std::map<std::wstring, std::vector<NotifyHandlerEntry>>;

// The first row of |type|'s list whose control name is non-empty and equals
// |sender_name| exactly (case-sensitive), or null when the type has no list
// or no row matches. The pointer is into |table|.
const NotifyHandlerEntry* FindNotifyHandler(const NotifyHandlerTable& table,
                                            const std::wstring& type,
                                            const std::wstring& sender_name);

// What Enter or Escape does in the window's current state.
enum class DefaultKeyAction { kNothing, kStartUninstall, kCloseWindow };

struct DefaultKeyDecision {
  DefaultKeyAction action = DefaultKeyAction::kNothing;
  // Whether the key counts as handled (taken from the default processing).
  bool handled = false;
};

// Escape: handled, nothing happens, in every state. Enter, never handled:
// closes once |completed|, starts the uninstall while not |running|, else
// nothing. Other keys: nothing, not handled.
DefaultKeyDecision DecideDefaultKey(WPARAM key, bool running, bool completed);

// Whether the system command |command| (WM_SYSCOMMAND's wParam, whose low
// four bits the system uses itself) is swallowed: only SC_CLOSE while an
// uninstall runs. Everything else is left to the default window procedure.
bool SwallowsSystemCommand(WPARAM command, bool running);

// Which of the welcome, progress and complete backgrounds is visible with
// page |index|. False for an index outside 0..2: the backgrounds then stay
// as they are.
bool BackgroundsForPage(int index, bool visible[3]);

// |position| as the percent label shows it: "40%", "-5%".
std::wstring FormatPercent(int position);

}  // namespace wizard

#endif  // TRELLUNE_WIZARD_WIZARD_RULES_H_
