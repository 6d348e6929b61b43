#include "wizard/main_wnd.h"

#include <memory>

#include "engine/settings_store.h"
#include "engine/sweepora_app.h"
#include "engine/tidovan_script.h"
#include "toolkit/control_ui.h"
#include "toolkit/option_ui.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/tab_layout_ui.h"
#include "wizard/complete_widget.h"
#include "wizard/progress_widget.h"
#include "wizard/taskbar_progress.h"
#include "wizard/welcome_widget.h"

const wchar_t kWelcomeWidget[] = L"WelcomeWidget";
const wchar_t kProgressWidget[] = L"ProgressWidget";
const wchar_t kCompleteWidget[] = L"CompleteWidget";

namespace {

const wchar_t kWindowClass[] = L"Trellune";
const wchar_t kWindowTitle[] = L"卸载向导";
// WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION |
// WS_SYSMENU; the toolkit drops the caption once the window exists.
const DWORD kWindowStyle = 0x96C80000;
// Shown on the complete page when files wait for the next restart; hidden
// by the layout otherwise.
const wchar_t kRestartNotice[] = L"labRestartNotice";
// Shown on the complete page when something of the product was left in
// place; hidden by the layout otherwise.
const wchar_t kLeftNotice[] = L"labLeftNotice";

void ShowWhen(CControlUI* control, const std::function<bool()>& condition) {
  if (control != nullptr)
    control->SetVisible(condition && condition());
}
// The product icon's resource id (product_icon.rc).
const int kProductIconId = 1;

}  // namespace

UninstallEngine DefaultUninstallEngine() {
  UninstallEngine engine;
  engine.start = [](const ProgressCallback& progress, const StateCallback& state,
                    const FinishCallback& finish) {
    return GetSweeporaComposer()->Start(GetSweeporaApp()->script().get(), progress, state, finish);
  };
  engine.restart_needed = [] {
    const std::shared_ptr<CTidovanScript>& script = GetSweeporaApp()->script();
    return script != nullptr && script->restart_needed();
  };
  engine.product_left = [] {
    const std::shared_ptr<CTidovanScript>& script = GetSweeporaApp()->script();
    return script != nullptr && script->product_left();
  };
  return engine;
}

CMainWnd::CMainWnd(UninstallEngine engine) : engine_(std::move(engine)) {}

CMainWnd::~CMainWnd() = default;

const wchar_t* CMainWnd::GetWindowClassName() const { return kWindowClass; }

void CMainWnd::OnFinalMessage(HWND hwnd) {
  WindowImplBase::OnFinalMessage(hwnd);
  PostQuitMessage(0);
}

std::wstring CMainWnd::GetSkinFile() { return L"DlgMain.xml"; }

CControlUI* CMainWnd::CreateControl(const wchar_t* class_name) {
  if (pages_.empty()) {
    // All three at once, at the first element the builder does not know;
    // the builder then inserts each where its element stands.
    pages_[kWelcomeWidget] = new CWelcomeWidget(this);
    pages_[kProgressWidget] = new CProgressWidget(this);
    pages_[kCompleteWidget] = new CCompleteWidget(this);
  }
  auto found = pages_.find(class_name != nullptr ? class_name : L"");
  return found != pages_.end() ? found->second : nullptr;
}

CWidget* CMainWnd::page(const std::wstring& name) const {
  auto found = pages_.find(name);
  return found != pages_.end() ? found->second : nullptr;
}

int CMainWnd::PageIndex(const std::wstring& name) const {
  CWidget* widget = page(name);
  return widget != nullptr ? widget->page_index() : -1;
}

void CMainWnd::InitWindow() {
  step_tab_ = dynamic_cast<CTabLayoutUI*>(pm_.FindControl(L"stepTabLayout"));
  welcome_background_ = pm_.FindControl(L"layoutWelcomeBg");
  progress_background_ = pm_.FindControl(L"layoutProgressBg");
  complete_background_ = pm_.FindControl(L"layoutCompleteBg");

  ShowPage(PageIndex(kWelcomeWidget));
  SetProductIcon();

  handlers_[L"click"] = {
      {L"btnMin", [this](TNotifyUI&) { Minimize(); }},
      {L"btnClose", [this](TNotifyUI&) { Close(); }},
      {L"btnStepInstall", [this](TNotifyUI&) { StartUninstall(); }},
      {L"btnInstallComplete", [this](TNotifyUI&) { Close(); }},
  };
}

void CMainWnd::SetProductIcon() {
  // The taskbar and Alt+Tab show the big icon, the window's menu the small
  // one; both drawn for the window's scale from the icon's sizes.
  const int dpi = pm_.GetDpi();
  const HINSTANCE program = GetModuleHandleW(nullptr);
  for (const bool big : {true, false}) {
    const int side = MulDiv(big ? 32 : 16, dpi, 96);
    HICON icon = static_cast<HICON>(
        LoadImageW(program, MAKEINTRESOURCEW(kProductIconId), IMAGE_ICON, side, side, 0));
    if (icon == nullptr) continue;
    SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    (big ? big_icon_ : small_icon_).Reset(icon);
  }
}

void CMainWnd::Minimize() {
  // Sent, not posted: the window is minimised when the click returns.
  SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void CMainWnd::Notify(TNotifyUI& msg) {
  const std::wstring sender = msg.pSender != nullptr ? msg.pSender->GetName() : std::wstring();
  const wizard::NotifyHandlerEntry* entry = wizard::FindNotifyHandler(handlers_, msg.sType, sender);
  if (entry != nullptr) {
    entry->handler(msg);
    return;
  }
  WindowImplBase::Notify(msg);
}

void CMainWnd::ShowPage(int index) {
  if (step_tab_ != nullptr) step_tab_->SelectItem(index);
  bool visible[3] = {};
  if (!wizard::BackgroundsForPage(index, visible)) return;
  CControlUI* backgrounds[3] = {welcome_background_, progress_background_, complete_background_};
  for (int i = 0; i < 3; ++i) {
    if (backgrounds[i] != nullptr) backgrounds[i]->SetVisible(visible[i]);
  }
}

void CMainWnd::StartUninstall() {
  // The taskbar button shows progress only from here on, so the shell's
  // taskbar support is loaded now rather than before the first frame, which it
  // would delay by a good part of the start-up.
  TaskbarProgress::Instance().Attach(GetHWND());
  bool delete_user_data = false;
  auto* welcome = dynamic_cast<CWelcomeWidget*>(page(kWelcomeWidget));
  if (welcome != nullptr && welcome->delete_user_data() != nullptr)
    delete_user_data = welcome->delete_user_data()->IsSelected();
  // Written before the worker exists; the worker only reads it.
  SettingsStore::Instance().SetInt(kSettingDeleteUserDat, delete_user_data ? 1 : 0);

  using namespace std::placeholders;
  const ProgressCallback progress = std::bind(&CMainWnd::OnProgress, this, _1, _2);
  const StateCallback state = std::bind(&CMainWnd::OnStateChanged, this, _1);
  const FinishCallback finish = std::bind(&CMainWnd::OnFinish, this);
  if (!engine_.start || engine_.start(progress, state, finish) == -1) return;

  running_ = true;
  ShowPage(PageIndex(kProgressWidget));
}

void CMainWnd::OnProgress(const std::wstring& text, int position) {
  auto* progress = dynamic_cast<CProgressWidget*>(page(kProgressWidget));
  if (progress != nullptr) {
    // The step text, the percentage and the bar: one invalidation of what
    // changed, not one per control.
    CPaintManagerUI::ScopedRepaintBatch batch(&GetPaintManager());
    if (progress->step_text() != nullptr) progress->step_text()->SetText(text);
    progress->SetProgress(position);
  }
  TaskbarProgress::Instance().SetProgress(position);
}

void CMainWnd::OnStateChanged(const eState& /*state*/) {
  // No state the engine sends changes the window.
}

void CMainWnd::OnFinish() {
  running_ = false;
  completed_ = true;
  ShowWhen(pm_.FindControl(kRestartNotice), engine_.restart_needed);
  ShowWhen(pm_.FindControl(kLeftNotice), engine_.product_left);
  ShowPage(PageIndex(kCompleteWidget));
}

LRESULT CMainWnd::ResponseDefaultKeyEvent(WPARAM key) {
  const wizard::DefaultKeyDecision decision = wizard::DecideDefaultKey(key, running_, completed_);
  switch (decision.action) {
    case wizard::DefaultKeyAction::kCloseWindow:
      Close();
      break;
    case wizard::DefaultKeyAction::kStartUninstall:
      StartUninstall();
      break;
    case wizard::DefaultKeyAction::kNothing:
      break;
  }
  return decision.handled ? TRUE : FALSE;
}

LRESULT CMainWnd::OnSysCommand(UINT /*msg*/, WPARAM wparam, LPARAM /*lparam*/, BOOL& handled) {
  // The uninstall cannot be interrupted half-way from the system menu; the
  // close button stays the deliberate way out.
  handled = wizard::SwallowsSystemCommand(wparam, running_) ? TRUE : FALSE;
  return 0;
}

std::shared_ptr<CMainWnd> RunWizard() {
  auto window = std::make_shared<CMainWnd>();
  if (window->Create(nullptr, kWindowTitle, kWindowStyle, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr) != nullptr) {
    window->CenterWindow();
    window->ShowWindow(true, true);
    CPaintManagerUI::MessageLoop();
  }
  // A window that could not be created leaves nothing to wait for; the
  // taskbar interface is released all the same.
  TaskbarProgress::Instance().Release();
  return window;
}
