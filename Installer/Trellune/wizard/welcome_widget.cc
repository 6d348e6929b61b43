#include "wizard/welcome_widget.h"

#include "toolkit/option_ui.h"
#include "toolkit/paint_manager_ui.h"

CWelcomeWidget::CWelcomeWidget(CMainWnd* owner) : CWidget(owner) { page_index_ = kPageIndex; }

std::wstring CWelcomeWidget::GetLayoutFile() { return L"Welcome.xml"; }

void CWelcomeWidget::DoInit() {
  LoadLayout();
  CPaintManagerUI* manager = OwnerManager();
  if (manager == nullptr) return;
  // Only an option (or a check box, which is one) can answer the question.
  delete_user_data_ = dynamic_cast<COptionUI*>(manager->FindControl(L"checkboxDeleteUserData"));
  if (delete_user_data_ != nullptr) delete_user_data_->Selected(false);
}
