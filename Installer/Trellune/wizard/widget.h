// The base of the wizard's pages. A page is a horizontal layout that the
// main window's control factory creates for one of the elements
// "WelcomeWidget", "ProgressWidget" and "CompleteWidget"; once it joins the
// window it builds its own layout file into itself and finds the controls
// the window reads or writes. Every lookup goes through the owner window's
// paint manager, so the names must be unique in the whole window.
#ifndef TRELLUNE_WIZARD_WIDGET_H_
#define TRELLUNE_WIZARD_WIDGET_H_

#include <string>

#include "toolkit/dialog_builder.h"
#include "toolkit/horizontal_layout_ui.h"

class CMainWnd;
class CPaintManagerUI;

class CWidget : public CHorizontalLayoutUI {
 public:
  // |owner| (not owned) must outlive the page; the page is owned by the
  // control tree it is inserted into.
  explicit CWidget(CMainWnd* owner);
  ~CWidget() override;

  // The page's item index in "stepTabLayout"; -1 until a page sets it.
  int page_index() const { return page_index_; }

  // The page's layout file in the current resource source.
  virtual std::wstring GetLayoutFile() = 0;

  // Builds GetLayoutFile() with the owner's paint manager (no factory, no
  // parent) and adds the result as the page's child. A layout that cannot
  // be built adds nothing and leaves the page empty.
  void LoadLayout();

 protected:
  // The owner window's paint manager, through which controls are found.
  CPaintManagerUI* OwnerManager() const;

  CMainWnd* owner_;
  int page_index_ = -1;
  CDialogBuilder builder_;
};

#endif  // TRELLUNE_WIZARD_WIDGET_H_
