#include "toolkit/dialog_builder.h"

#include <pugixml.hpp>

#include "engine/util/text_encoding.h"
#include "toolkit/button_ui.h"
#include "toolkit/check_box_ui.h"
#include "toolkit/container_ui.h"
#include "toolkit/control_ui.h"
#include "toolkit/horizontal_layout_ui.h"
#include "toolkit/label_ui.h"
#include "toolkit/option_ui.h"
#include "toolkit/paint_manager_ui.h"
#include "toolkit/progress_ui.h"
#include "toolkit/resource_manager.h"
#include "toolkit/resource_source.h"
#include "toolkit/tab_layout_ui.h"
#include "toolkit/vertical_layout_ui.h"

namespace {

template <class T>
CControlUI* Make() {
  return new T();
}

struct ControlFactory {
  const wchar_t* name;
  CControlUI* (*make)();
};

const ControlFactory kBuiltinControls[] = {
    {L"Control", Make<CControlUI>},
    {L"Container", Make<CContainerUI>},
    {L"VerticalLayout", Make<CVerticalLayoutUI>},
    {L"HorizontalLayout", Make<CHorizontalLayoutUI>},
    {L"TabLayout", Make<CTabLayoutUI>},
    {L"Label", Make<CLabelUI>},
    {L"Button", Make<CButtonUI>},
    {L"Option", Make<COptionUI>},
    {L"CheckBox", Make<CCheckBoxUI>},
    {L"Progress", Make<CProgressUI>},
};

// Builds one element and its subtree; null when nobody makes the element.
CControlUI* BuildElement(const pugi::xml_node& node, IDialogBuilderCallback* callback) {
  std::wstring name = Utf8ToWide(node.name());
  CControlUI* control = CDialogBuilder::CreateBuiltinControl(name);
  if (control == nullptr && callback != nullptr) control = callback->CreateControl(name.c_str());
  if (control == nullptr) return nullptr;
  // A factory may hand out the same page for a repeated element. Placed a
  // second time it would sit twice in the tree and be deleted twice; the
  // place it has stays, and the repeat is skipped like an unknown element.
  if (control->GetParent() != nullptr) return nullptr;

  if (const std::wstring* defaults =
          CResourceManager::GetInstance()->GetDefaultAttributes(control->GetClass())) {
    control->ApplyAttributeList(*defaults);
  }
  for (pugi::xml_attribute attribute : node.attributes()) {
    control->SetAttribute(Utf8ToWide(attribute.name()),
                          Utf8ToWide(attribute.value()));
  }
  IContainerUI* container = dynamic_cast<IContainerUI*>(control);
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element) continue;
    CControlUI* built = BuildElement(child, callback);
    if (built == nullptr) continue;
    if (container != nullptr) {
      container->Add(built);
    } else {
      delete built;  // a leaf control holds no children
    }
  }
  return control;
}

}  // namespace

CControlUI* CDialogBuilder::CreateBuiltinControl(const std::wstring& name) {
  for (const ControlFactory& factory : kBuiltinControls) {
    if (name == factory.name) return factory.make();
  }
  return nullptr;
}

CControlUI* CDialogBuilder::Create(const std::wstring& file, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, CControlUI* parent) {
  std::string xml;
  if (!CResourceSource::ReadFile(file, &xml)) return nullptr;
  return CreateFromXml(xml, callback, manager, parent);
}

CControlUI* CDialogBuilder::CreateFromXml(const std::string& xml, IDialogBuilderCallback* callback,
                                          CPaintManagerUI* manager, CControlUI* parent) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
    return nullptr;
  pugi::xml_node root = doc.document_element();
  if (root.empty()) return nullptr;

  // Either the root element is the control, or a "Window" element holds
  // window attributes and the controls.
  std::vector<pugi::xml_node> elements;
  if (std::string(root.name()) == "Window") {
    if (manager != nullptr) {
      for (pugi::xml_attribute attribute : root.attributes()) {
        manager->SetWindowAttribute(Utf8ToWide(attribute.name()),
                                    Utf8ToWide(attribute.value()));
      }
    }
    for (pugi::xml_node child : root.children()) {
      if (child.type() == pugi::node_element) elements.push_back(child);
    }
  } else {
    elements.push_back(root);
  }

  IContainerUI* container = dynamic_cast<IContainerUI*>(parent);
  CControlUI* first = nullptr;
  for (const pugi::xml_node& element : elements) {
    CControlUI* built = BuildElement(element, callback);
    if (built == nullptr) continue;
    if (container != nullptr) {
      container->Add(built);
      if (first == nullptr) first = built;
    } else if (first == nullptr) {
      first = built;
    } else if (built != first) {
      delete built;  // without a parent only the first control is wanted
    }
  }
  return first;
}
