// Page 2 of the wizard: the uninstall is done; its layout carries the
// finish button.
#ifndef TRELLUNE_WIZARD_COMPLETE_WIDGET_H_
#define TRELLUNE_WIZARD_COMPLETE_WIDGET_H_

#include "toolkit/notify_pump.h"
#include "wizard/widget.h"

class CCompleteWidget : public CWidget, public CNotifyPump {
 public:
  static constexpr int kPageIndex = 2;

  explicit CCompleteWidget(CMainWnd* owner);

  std::wstring GetLayoutFile() override;
  // Builds "Complete.xml".
  void DoInit() override;
};

#endif  // TRELLUNE_WIZARD_COMPLETE_WIDGET_H_
