/*
 * Builds the wizard's completion page, index 2, from the Complete.xml layout.
 */
#include "wizard/complete_widget.h"

CCompleteWidget::CCompleteWidget(CMainWnd* owner) : CWidget(owner) { page_index_ = kPageIndex; }

std::wstring CCompleteWidget::GetLayoutFile() { return L"Complete.xml"; }

void CCompleteWidget::DoInit() { LoadLayout(); }
