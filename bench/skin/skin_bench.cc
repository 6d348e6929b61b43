// Times, in one process, the whole loading of the wizard skin - decipher the
// resource, open the archive, read "res.xml", parse every layout and build
// every page's control tree - against only copying the resource bytes into a
// buffer. Prints the medians and their ratio; the last line is
// "skin ratio=<loading/copying> median_us=<loading> baseline_us=<copying>".
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "engine/util/byte_buffer.h"
#include "toolkit/container_ui.h"
#include "toolkit/dialog_builder.h"
#include "toolkit/horizontal_layout_ui.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/resource_manager.h"
#include "toolkit/resource_source.h"
#include "toolkit/tab_layout_ui.h"
#include "wizard/skin_loader.h"

namespace {

// Makes the three pages where the main layout names them.
class PageFactory : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const wchar_t* name) override {
    for (const wchar_t* page : {L"WelcomeWidget", L"ProgressWidget", L"CompleteWidget"}) {
      if (std::wcscmp(name, page) == 0) return new CHorizontalLayoutUI();
    }
    return nullptr;
  }
};

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1e6 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The loading path; returns the number of controls built (so it cannot be
// skipped).
int LoadAndBuild(const uint8_t* bytes, uint32_t size) {
  ByteBuffer archive;
  DecryptSkinArchive(bytes, size, archive);
  CResourceSource::SetResourceZip(archive.data(), archive.size());
  CResourceManager::GetInstance()->Reset();
  CResourceManager::GetInstance()->LoadResource(L"res.xml");
  int built = 0;
  {
    CPaintManagerUI pm;
    PageFactory factory;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"DlgMain.xml", &factory, &pm);
    if (root == nullptr) return -1;
    pm.AttachDialog(root);
    auto* tab = dynamic_cast<CTabLayoutUI*>(pm.FindControl(L"stepTabLayout"));
    const wchar_t* pages[] = {L"Welcome.xml", L"Progress.xml", L"Complete.xml"};
    for (int i = 0; tab != nullptr && i < tab->GetCount() && i < 3; ++i) {
      CDialogBuilder page_builder;
      CControlUI* content = page_builder.Create(pages[i], nullptr, &pm);
      if (content == nullptr) return -1;
      dynamic_cast<CContainerUI*>(tab->GetItemAt(i))->Add(content);
      built += 1 + content->GetCount();
    }
  }
  CResourceSource::SetResourceZip(nullptr, 0);
  return built;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int rounds = argc > 1 ? _wtoi(argv[1]) : 41;
  if (rounds < 3) rounds = 3;
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, L"IDR_ZIPRES", L"ZIPRES");
  if (found == nullptr) return 1;
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
  const uint32_t size = SizeofResource(module, found);
  CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_ZIPMEMORY);
  if (LoadAndBuild(bytes, size) <= 0) {
    std::fprintf(stderr, "skin bench: the skin did not load\n");
    return 1;
  }

  std::vector<double> loading, copying;
  volatile uint32_t sink = 0;
  for (int round = 0; round < rounds; ++round) {
    double start = Now();
    {
      ByteBuffer copy;
      copy.Append(bytes, size);
      sink = sink + copy.size();
    }
    double middle = Now();
    sink = sink + static_cast<uint32_t>(LoadAndBuild(bytes, size));
    double end = Now();
    copying.push_back(middle - start);
    loading.push_back(end - middle);
  }
  double load_us = Median(loading);
  double copy_us = std::max(Median(copying), 0.01);
  std::printf("skin archive: %u bytes, %d rounds\n", size, rounds);
  std::printf("skin ratio=%.1f median_us=%.1f baseline_us=%.2f\n", load_us / copy_us, load_us,
              copy_us);
  return 0;
}
