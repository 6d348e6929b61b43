// A program whose window cannot build its root layout, for the test of the
// toolkit's failure path: it must show the error box and end with code 1.
#include <windows.h>

#include "toolkit/resource_source.h"
#include "toolkit/window_impl_base.h"

namespace {

class FailingWindow : public WindowImplBase {
 protected:
  const wchar_t* GetWindowClassName() const override { return L"ToolkitFailingWindow"; }
  std::wstring GetSkinFile() override { return L"Missing.xml"; }
};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  CResourceSource::SetInstance(instance);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_FILE);
  CResourceSource::SetResourcePath(temp);
  FailingWindow window;
  window.Create(nullptr, L"Failing", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0);
  return 0;  // only reached if the failure path did not end the process
}
