#include "wizard/taskbar_progress.h"

#include <objbase.h>

namespace {

// Spelt out here so that the program needs no GUID import library.
const CLSID kClsidTaskbarList = {0x56FDF344, 0xFD6D, 0x11D0,
                                 {0x95, 0x8A, 0x00, 0x60, 0x97, 0xC9, 0xA0, 0x90}};
const IID kIidTaskbarList3 = {0xEA1AFB91, 0x9E28, 0x4B86,
                              {0x90, 0xE9, 0x9E, 0x9F, 0x8A, 0x5E, 0xEF, 0xAF}};

}  // namespace

TaskbarProgress& TaskbarProgress::Instance() {
  // Never destroyed: the interface must not be released after COM is gone.
  static TaskbarProgress* const instance = new TaskbarProgress();
  return *instance;
}

void TaskbarProgress::Attach(HWND window) {
  if (taskbar_ || failed_) return;
  window_ = window;
  void* created = nullptr;
  HRESULT hr = CoCreateInstance(kClsidTaskbarList, nullptr, CLSCTX_INPROC_SERVER, kIidTaskbarList3,
                                &created);
  if (FAILED(hr) || created == nullptr) {
    // Progress then shows on the page only; one attempt per run.
    failed_ = true;
    return;
  }
  taskbar_.Reset(static_cast<ITaskbarList3*>(created));
}

void TaskbarProgress::SetProgress(int position) {
  if (!taskbar_) return;
  const ULONGLONG completed = static_cast<ULONGLONG>(static_cast<LONGLONG>(position));
  last_result_ = taskbar_.get()->SetProgressValue(window_, completed, 100);
}

void TaskbarProgress::Release() {
  taskbar_.Reset();
}
