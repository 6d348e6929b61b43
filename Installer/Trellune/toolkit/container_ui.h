// A control that holds other controls. It places every child over its
// whole inner area (floating children at their own position); the
// horizontal, vertical and tab layouts derive from it.
#ifndef TRELLUNE_TOOLKIT_CONTAINER_UI_H_
#define TRELLUNE_TOOLKIT_CONTAINER_UI_H_

#include <vector>

#include "toolkit/control_ui.h"

// The operations every container offers on its children.
class IContainerUI {
 public:
  virtual ~IContainerUI() = default;
  virtual CControlUI* GetItemAt(int index) const = 0;
  virtual int GetItemIndex(CControlUI* control) const = 0;
  virtual int GetCount() const = 0;
  // Takes ownership of |control| and appends it; a container that is in a
  // window joins the child (and its subtree) to that window at once, which
  // runs their one-time initialisation. False for null.
  virtual bool Add(CControlUI* control) = 0;
  virtual bool AddAt(CControlUI* control, int index) = 0;
  // Destroys |control| if it is a child. False otherwise.
  virtual bool Remove(CControlUI* control) = 0;
  virtual void RemoveAll() = 0;
};

class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI();
  // Destroys the children.
  ~CContainerUI() override;

  std::wstring GetClass() const override;

  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  void RemoveAll() override;

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) override;
  void SetPos(const RECT& pos) override;
  CControlUI* FindControlAt(POINT pt) override;
  void DoPaint(Gdiplus::Graphics& g, const RECT& paint) override;
  bool SetAttribute(const std::wstring& name, const std::wstring& value) override;

  // Space between the container's edge and its children (at the window's
  // DPI, as every layout value read from a control).
  RECT GetInset() const { return Scaled(inset_); }
  // Space between neighbouring children of a horizontal or vertical layout.
  int GetChildPadding() const { return Scaled(child_padding_); }

 protected:
  // The area children are laid out in: the position less the inset.
  RECT InnerRect() const;
  // Places a floating child relative to the container's top-left corner.
  void PlaceFloat(CControlUI* child);

  std::vector<CControlUI*> items_;
  RECT inset_ = {};
  int child_padding_ = 0;
};

#endif  // TRELLUNE_TOOLKIT_CONTAINER_UI_H_
