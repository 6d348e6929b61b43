/*
 * Implements the wizard's window decisions as plain functions of their arguments: the handler row
 * for a notification type and sender name, what Enter, Escape and the system close do given the
 * running and completed flags, which page background shows, and the percent label text.
 */
#include "wizard/wizard_rules.h"

#include "engine/util/decimal_text.h"

namespace wizard {

const NotifyHandlerEntry* FindNotifyHandler(const NotifyHandlerTable& table,
                                            const std::wstring& type,
                                            const std::wstring& sender_name) {
  auto list = table.find(type);
  if (list == table.end()) return nullptr;
  for (const NotifyHandlerEntry& entry : list->second) {
    // An unnamed row would otherwise catch every unnamed control.
    if (!entry.control_name.empty() && entry.control_name == sender_name) return &entry;
  }
  return nullptr;
}

DefaultKeyDecision DecideDefaultKey(WPARAM key, bool running, bool completed) {
  DefaultKeyDecision decision;
  // Escape is tested before anything else, and for Enter completed is checked before running, so a
  // window that is both completed and running closes on Enter.
  if (key == VK_ESCAPE) {
    // Escape must never close the wizard, least of all during the uninstall.
    decision.handled = true;
  } else if (key == VK_RETURN) {
    if (completed) {
      decision.action = DefaultKeyAction::kCloseWindow;
    } else if (!running) {
      decision.action = DefaultKeyAction::kStartUninstall;
    }
  }
  return decision;
}

bool SwallowsSystemCommand(WPARAM command, bool running) {
  // Masking with 0xFFF0 drops the low four bits, so SC_CLOSE | 0x2 still counts as a close.
  return running && (command & 0xFFF0) == SC_CLOSE;
}

bool BackgroundsForPage(int index, bool visible[3]) {
  if (index < 0 || index > 2) return false;
  for (int i = 0; i < 3; ++i) visible[i] = (i == index);
  return true;
}

std::wstring FormatPercent(int position) { return DecimalText(position) + L"%"; }

}  // namespace wizard
