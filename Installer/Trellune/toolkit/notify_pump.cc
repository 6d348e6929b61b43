/*
 * Keeps handlers in the order added; LoopDispatch runs only the first whose type matches and whose
 * control name is empty or the sender's.
 */
#include "toolkit/notify_pump.h"

#include "toolkit/control_ui.h"

CNotifyPump::CNotifyPump() = default;
CNotifyPump::~CNotifyPump() = default;

void CNotifyPump::AddNotifyHandler(const std::wstring& type, const std::wstring& control_name,
                                   Handler handler) {
  entries_.push_back(Entry{type, control_name, std::move(handler)});
}

bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
  const std::wstring empty;
  // With no sender, only entries with an empty name match.
  const std::wstring& sender = msg.pSender != nullptr ? msg.pSender->GetName() : empty;
  for (const Entry& entry : entries_) {
    if (entry.type != msg.sType) continue;
    if (!entry.control_name.empty() && entry.control_name != sender) continue;
    entry.handler(msg);
    return true;
  }
  return false;
}
