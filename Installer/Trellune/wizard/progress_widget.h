// Page 1 of the wizard: the current step's text, the percentage and the
// progress bar while the uninstall runs.
#ifndef TRELLUNE_WIZARD_PROGRESS_WIDGET_H_
#define TRELLUNE_WIZARD_PROGRESS_WIDGET_H_

#include "toolkit/notify_pump.h"
#include "wizard/widget.h"

class CControlUI;
class CProgressUI;

class CProgressWidget : public CWidget, public CNotifyPump {
 public:
  static constexpr int kPageIndex = 1;

  explicit CProgressWidget(CMainWnd* owner);

  std::wstring GetLayoutFile() override;
  // Builds "Progress.xml" and finds "labInstallingText",
  // "labInstallingPosText" and "progInstaingPos".
  void DoInit() override;

  // Shows |position| as "<position>%" in the percent label and as the bar's
  // value (the bar keeps its value when |position| equals it or lies outside
  // its range), repainting only what changed, in one invalidation. Missing
  // controls are skipped.
  void SetProgress(int position);

  // The step text label, or null when the layout has none.
  CControlUI* step_text() const { return step_text_; }
  CControlUI* percent_text() const { return percent_text_; }
  CProgressUI* progress_bar() const { return progress_bar_; }

 private:
  CControlUI* step_text_ = nullptr;
  CControlUI* percent_text_ = nullptr;
  CProgressUI* progress_bar_ = nullptr;
};

#endif  // TRELLUNE_WIZARD_PROGRESS_WIDGET_H_
