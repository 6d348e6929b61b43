// The uninstall wizard's window: a captionless skinned window titled
// "卸载向导" (class "Trellune") whose three pages are the items of the tab
// layout "stepTabLayout". It lets the user choose whether user data goes
// too, starts the uninstall through the composer, and follows the worker's
// reports on the progress page and the taskbar button. Everything here runs
// on the UI thread.
#ifndef TRELLUNE_WIZARD_MAIN_WND_H_
#define TRELLUNE_WIZARD_MAIN_WND_H_

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/sweepora_composer.h"
#include "engine/util/scoped_win.h"
#include "toolkit/window_impl_base.h"
#include "wizard/wizard_rules.h"

class CControlUI;
class CTabLayoutUI;
class CWidget;

// Element names under which the main layout places the pages.
extern const wchar_t kWelcomeWidget[];   // "WelcomeWidget"
extern const wchar_t kProgressWidget[];  // "ProgressWidget"
extern const wchar_t kCompleteWidget[];  // "CompleteWidget"

// How the window reaches the uninstall engine. The program uses
// DefaultUninstallEngine(); tests hand in their own.
struct UninstallEngine {
  // Starts the uninstall with the three callbacks; -1 when it cannot start,
  // 0 once the worker runs.
  std::function<int(const ProgressCallback&, const StateCallback&, const FinishCallback&)> start;
  // Whether the finished run left anything to be deleted at the next
  // restart. May be empty (then: nothing).
  std::function<bool()> restart_needed;
  // Whether the finished run left something of the product in place (a
  // refused folder, files left with their reasons in the log). May be empty
  // (then: nothing).
  std::function<bool()> product_left;
};

// The composer's Start with the application object's script, and that
// script's restart and left flags.
UninstallEngine DefaultUninstallEngine();

class CMainWnd : public WindowImplBase {
 public:
  explicit CMainWnd(UninstallEngine engine = DefaultUninstallEngine());
  ~CMainWnd() override;

  // Control factory: on the first call creates the three pages (owned by
  // the tree they are inserted into) and enters them in the page table;
  // returns the page entered under |class_name|, or null.
  CControlUI* CreateControl(const wchar_t* class_name) override;

  // Serves a notification from the handler table (see wizard_rules.h);
  // what no row serves goes to the toolkit's default handling.
  void Notify(TNotifyUI& msg) override;

  // Shows page |index| of "stepTabLayout"; for 0, 1 and 2 also makes only
  // that page's background visible.
  void ShowPage(int index);

  // The start action: writes "DeleteUserDat" (the check box's state at
  // this moment; 0 without the box) and starts the uninstall; only when it
  // started: running, and the progress page.
  void StartUninstall();

  // Composer callbacks, called on the UI thread in the worker's order.
  void OnProgress(const std::wstring& text, int position);
  void OnStateChanged(const eState& state);
  void OnFinish();

  bool running() const { return running_; }
  bool completed() const { return completed_; }
  // The page entered under |name|, or null.
  CWidget* page(const std::wstring& name) const;
  const wizard::NotifyHandlerTable& handlers() const { return handlers_; }

 protected:
  const wchar_t* GetWindowClassName() const override;
  // After the base: posts the quit message (exit code 0).
  void OnFinalMessage(HWND hwnd) override;
  // Finds the step tab and the backgrounds, shows the welcome page and
  // registers the click handlers. The taskbar progress is attached when the
  // uninstall starts (see StartUninstall).
  void InitWindow() override;
  std::wstring GetSkinFile() override;
  // Escape: handled, nothing. Enter (never handled): closes when completed,
  // starts when not running.
  LRESULT ResponseDefaultKeyEvent(WPARAM key) override;
  // Swallows SC_CLOSE while the uninstall runs; everything else goes to
  // the default window procedure.
  LRESULT OnSysCommand(UINT msg, WPARAM wparam, LPARAM lparam, BOOL& handled) override;

 private:
  // Index of the page entered under |name|; -1 without it.
  int PageIndex(const std::wstring& name) const;
  // Gives the window the program's product icon (its first icon resource,
  // see product_icon.rc), big and small at the window's DPI. A program
  // without it (a test) keeps the default icon.
  void SetProductIcon();
  void Minimize();

  UninstallEngine engine_;
  wizard::NotifyHandlerTable handlers_;
  std::map<std::wstring, CWidget*> pages_;
  bool running_ = false;
  bool completed_ = false;
  CTabLayoutUI* step_tab_ = nullptr;
  CControlUI* welcome_background_ = nullptr;
  CControlUI* progress_background_ = nullptr;
  CControlUI* complete_background_ = nullptr;
  // The window's icons, destroyed after the window.
  ScopedIcon big_icon_;
  ScopedIcon small_icon_;
};

// Creates, centres and shows the wizard, runs the UI thread's message loop
// until the window is gone, then releases the taskbar interface. Answers the
// window object (never null, also when the window could not be made): UI
// tasks still queued may reach it, so the caller keeps it until they have run
// (UninstallSession::End). Needs COM on this thread, the dispatch window and
// the loaded skin.
std::shared_ptr<CMainWnd> RunWizard();

#endif  // TRELLUNE_WIZARD_MAIN_WND_H_
