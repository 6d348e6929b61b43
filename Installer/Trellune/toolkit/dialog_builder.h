// Builds a control tree from an XML layout. Element names select control
// classes ("VerticalLayout", "HorizontalLayout", "TabLayout", "Container",
// "Control", "Label", "Button", "Option", "CheckBox", "Progress"); any other
// name is offered to the caller's IDialogBuilderCallback, and an element
// nobody makes is skipped with its children. Each control first takes the
// "res.xml" defaults of its class, then the element's attributes, in order.
// A root element "Window" carries window attributes (size, caption) for the
// paint manager and holds the root control as its first control element.
#ifndef TRELLUNE_TOOLKIT_DIALOG_BUILDER_H_
#define TRELLUNE_TOOLKIT_DIALOG_BUILDER_H_

#include <string>

#include "toolkit/ui_interfaces.h"

class CControlUI;
class CPaintManagerUI;

class CDialogBuilder {
 public:
  // Builds the layout file |file| from the current resource source.
  // |callback| (may be null) makes unknown elements; |manager| (may be null)
  // takes the window attributes; with |parent| (a container; may be null)
  // every top-level control is added to it. Returns the root control (owned
  // by the caller, or by |parent| when given), or null when the file is
  // missing, is not well-formed XML or yields no control.
  CControlUI* Create(const std::wstring& file, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);

  // Same from layout text in UTF-8.
  CControlUI* CreateFromXml(const std::string& xml, IDialogBuilderCallback* callback = nullptr,
                            CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);

  // A control of toolkit class |name|, or null for a name the toolkit does
  // not know.
  static CControlUI* CreateBuiltinControl(const std::wstring& name);
};

#endif  // TRELLUNE_TOOLKIT_DIALOG_BUILDER_H_
