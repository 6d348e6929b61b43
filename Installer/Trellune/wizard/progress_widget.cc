/*
 * Ties the progress page to its layout. DoInit builds "Progress.xml" and keeps the three controls
 * it finds, and SetProgress then writes only to the kept label and bar. SetProgress does nothing
 * useful before DoInit has run, or when the manager was null, because all three pointers stay
 * null.
 */
#include "wizard/progress_widget.h"

#include "toolkit/paint_manager_ui.h"
#include "toolkit/progress_ui.h"
#include "wizard/wizard_rules.h"

CProgressWidget::CProgressWidget(CMainWnd* owner) : CWidget(owner) { page_index_ = kPageIndex; }

std::wstring CProgressWidget::GetLayoutFile() { return L"Progress.xml"; }

void CProgressWidget::DoInit() {
  LoadLayout();
  CPaintManagerUI* manager = OwnerManager();
  if (manager == nullptr) return;
  step_text_ = manager->FindControl(L"labInstallingText");
  percent_text_ = manager->FindControl(L"labInstallingPosText");
  // The cast gives null if the control is not a progress bar, and SetProgress then skips the bar.
  progress_bar_ = dynamic_cast<CProgressUI*>(manager->FindControl(L"progInstaingPos"));
}

void CProgressWidget::SetProgress(int position) {
  // Each control repaints what of it changed; the batch tells the window once.
  CPaintManagerUI::ScopedRepaintBatch batch(OwnerManager());
  if (percent_text_ != nullptr) percent_text_->SetText(wizard::FormatPercent(position));
  if (progress_bar_ != nullptr) progress_bar_->SetValue(position);
}
