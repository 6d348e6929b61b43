// A table of notification handlers keyed by notification type and sender
// name, for classes that route notifications to member functions.
#ifndef TRELLUNE_TOOLKIT_NOTIFY_PUMP_H_
#define TRELLUNE_TOOLKIT_NOTIFY_PUMP_H_

#include <functional>
#include <string>
#include <vector>

#include "toolkit/ui_interfaces.h"

class CNotifyPump {
 public:
  using Handler = std::function<void(TNotifyUI&)>;

  CNotifyPump();
  virtual ~CNotifyPump();

  // Adds a handler for notifications of |type| from controls named
  // |control_name| (empty: from any control). Handlers are tried in the
  // order they were added.
  void AddNotifyHandler(const std::wstring& type, const std::wstring& control_name, Handler handler);

  // Runs the first handler that matches |msg| (type and sender name, both
  // case-sensitive). Returns whether one ran.
  bool LoopDispatch(TNotifyUI& msg);

 private:
  struct Entry {
    std::wstring type;
    std::wstring control_name;
    Handler handler;
  };
  std::vector<Entry> entries_;
};

#endif  // TRELLUNE_TOOLKIT_NOTIFY_PUMP_H_
