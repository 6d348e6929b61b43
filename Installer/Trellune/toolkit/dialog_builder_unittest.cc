// The layout builder on small layouts read from a resource folder.
#include "toolkit/dialog_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/button_ui.h"
#include "toolkit/container_ui.h"
#include "toolkit/horizontal_layout_ui.h"
#include "toolkit/label_ui.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/resource_list.h"
#include "toolkit/resource_manager.h"
#include "toolkit/resource_source.h"
#include "toolkit/tab_layout_ui.h"
#include "toolkit/vertical_layout_ui.h"

namespace {

// A resource folder of its own under the temporary folder.
class LayoutFolder {
 public:
  LayoutFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"toolkit_builder_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    CResourceSource::SetResourceType(UILIB_RESOURCETYPE::UILIB_FILE);
    CResourceSource::SetResourcePath(folder_);
  }
  void Write(const std::wstring& name, const std::string& text) {
    HANDLE file = CreateFileW((folder_ + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
  }

 private:
  std::wstring folder_;
};

// Makes "Page" elements and records every name it was asked for.
class RecordingFactory : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const wchar_t* name) override {
    asked.push_back(name);
    return std::wstring(name) == L"Page" ? new CHorizontalLayoutUI() : nullptr;
  }
  std::vector<std::wstring> asked;
};

// Shape of a tree: class names in depth-first order, children in brackets.
std::wstring Shape(CControlUI* control) {
  if (control == nullptr) return L"null";
  std::wstring text = control->GetClass();
  if (control->GetCount() > 0) {
    text += L"[";
    for (int i = 0; i < control->GetCount(); ++i) {
      if (i > 0) text += L",";
      text += Shape(control->GetItemAt(i));
    }
    text += L"]";
  }
  return text;
}

TEST(DialogBuilder, BuildsTableOfLayouts) {
  LayoutFolder folder;
  struct Case {
    const char* xml;
    bool with_factory;
    const wchar_t* shape;
    std::vector<std::wstring> asked;
  } cases[] = {
      {"<VerticalLayout><Label/><HorizontalLayout><Button/><Control/></HorizontalLayout></VerticalLayout>",
       false, L"VerticalLayout[Label,HorizontalLayout[Button,Control]]", {}},
      {"<Window size='10,10'><TabLayout><Page/><Page><Label/></Page><Other/></TabLayout></Window>",
       true, L"TabLayout[HorizontalLayout,HorizontalLayout[Label]]", {L"Page", L"Page", L"Other"}},
      // Without a factory an unknown element is skipped with its subtree.
      {"<VerticalLayout><Page><Label/></Page><Label/></VerticalLayout>", false,
       L"VerticalLayout[Label]", {}},
      // A leaf keeps no children.
      {"<Label><Button/></Label>", false, L"Label", {}},
      {"<Unknown/>", true, L"null", {L"Unknown"}},
      {"<VerticalLayout><Label>", false, L"null", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    folder.Write(L"case.xml", c.xml);
    RecordingFactory factory;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"case.xml", c.with_factory ? &factory : nullptr);
    EXPECT_EQ(c.shape, Shape(root));
    EXPECT_EQ(c.asked, factory.asked);
    delete root;
  }
}

// Hands out one and the same page for every "Page" element.
class SamePageFactory : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(const wchar_t* name) override {
    return std::wstring(name) == L"Page" ? page : nullptr;
  }
  CControlUI* page = new CHorizontalLayoutUI();
};

// A page that already has its place in the tree is not placed a second time
// (it would be deleted twice): the repeated element is skipped. Without a
// parent to build into, the page that is the result is not deleted as a
// surplus element either.
TEST(DialogBuilder, PageThatAlreadyHasAParentIsRefused) {
  const struct {
    const char* xml;
    const wchar_t* shape;
    bool page_is_root;
  } cases[] = {
      {"<VerticalLayout><Page/><Label/><Page><Button/></Page></VerticalLayout>",
       L"VerticalLayout[HorizontalLayout,Label]", false},
      {"<TabLayout><Page/><VerticalLayout><Page/></VerticalLayout></TabLayout>",
       L"TabLayout[HorizontalLayout,VerticalLayout]", false},
      {"<Window><Page/><Page/></Window>", L"HorizontalLayout", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    SamePageFactory factory;
    CDialogBuilder builder;
    CControlUI* root = builder.CreateFromXml(c.xml, &factory);
    EXPECT_EQ(c.shape, Shape(root));
    if (c.page_is_root) {
      EXPECT_EQ(factory.page, root);
    } else {
      EXPECT_EQ(root, factory.page->GetParent());
    }
    delete root;  // deletes the page, once
  }
}

TEST(DialogBuilder, MissingFileYieldsNothing) {
  LayoutFolder folder;
  CDialogBuilder builder;
  EXPECT_EQ(nullptr, builder.Create(L"no_such_layout.xml"));
}

TEST(DialogBuilder, AppliesClassDefaultsThenOwnAttributesAndWindowAttributes) {
  LayoutFolder folder;
  toolkit::ResourceList list;
  list.defaults[L"Label"] = L"textcolor=\"#FF112233\" font=\"3\" width=\"40\"";
  CResourceManager::GetInstance()->AddResources(list);
  folder.Write(L"attrs.xml",
               "<Window size='300,200' caption='0,0,0,30'><HorizontalLayout childpadding='5'>"
               "<Label name='a' width='70' bogus='1'/><Label name='b'/></HorizontalLayout></Window>");
  CPaintManagerUI pm;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(L"attrs.xml", nullptr, &pm);
  ASSERT_NE(nullptr, root);
  pm.AttachDialog(root);
  EXPECT_EQ(300, pm.GetInitSize().cx);
  EXPECT_EQ(30, pm.GetCaptionRect().bottom);
  auto* a = dynamic_cast<CLabelUI*>(pm.FindControl(L"a"));
  auto* b = dynamic_cast<CLabelUI*>(pm.FindControl(L"b"));
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(70, a->GetFixedWidth());  // own attribute over the default
  EXPECT_EQ(40, b->GetFixedWidth());
  EXPECT_EQ(0xFF112233u, b->GetTextColor());
  EXPECT_EQ(3, b->GetFont());
  root->SetPos(RECT{0, 0, 300, 200});
  EXPECT_EQ(75, b->GetPos().left);  // 70 + childpadding 5
  CResourceManager::GetInstance()->Reset();
}

}  // namespace
