#include "wizard/widget.h"

#include "toolkit/control_ui.h"
#include "wizard/main_wnd.h"

CWidget::CWidget(CMainWnd* owner) : owner_(owner) {}

CWidget::~CWidget() = default;

void CWidget::LoadLayout() {
  CControlUI* root = builder_.Create(GetLayoutFile(), nullptr, OwnerManager(), nullptr);
  if (root == nullptr) return;
  // Joining the page's window names the new controls at once, so that the
  // page's lookups right after this find them.
  Add(root);
}

CPaintManagerUI* CWidget::OwnerManager() const {
  return owner_ != nullptr ? &owner_->GetPaintManager() : nullptr;
}
