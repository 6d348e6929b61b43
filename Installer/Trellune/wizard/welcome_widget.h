// Page 0 of the wizard: says what will be removed and holds the check box
// that asks to remove the user's data too.
#ifndef TRELLUNE_WIZARD_WELCOME_WIDGET_H_
#define TRELLUNE_WIZARD_WELCOME_WIDGET_H_

#include "wizard/widget.h"

class COptionUI;

class CWelcomeWidget : public CWidget {
 public:
  static constexpr int kPageIndex = 0;

  explicit CWelcomeWidget(CMainWnd* owner);

  std::wstring GetLayoutFile() override;
  // Builds "Welcome.xml", finds "checkboxDeleteUserData" and clears it, so
  // that user data stays unless the user asks otherwise, whatever the
  // layout declares.
  void DoInit() override;

  // The delete-user-data check box, or null when the layout has none.
  COptionUI* delete_user_data() const { return delete_user_data_; }

 private:
  COptionUI* delete_user_data_ = nullptr;
};

#endif  // TRELLUNE_WIZARD_WELCOME_WIDGET_H_
