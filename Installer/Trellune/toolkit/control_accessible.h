// The MSAA object through which screen readers see one control (see
// toolkit/accessibility.h for what is said of it). Readers reach the root's
// object through WM_GETOBJECT and the others from there: each answers for
// itself (child id CHILDID_SELF) and for the controls below it, addressed by
// position among its children (1, 2, ...) or, as events name them, by the
// negated unique id. A reader may keep an object after its control is gone;
// every call then fails with CO_E_OBJNOTCONNECTED. No exception leaves a call
// (a failed allocation answers E_OUTOFMEMORY). Used on the UI thread.
#ifndef TRELLUNE_TOOLKIT_CONTROL_ACCESSIBLE_H_
#define TRELLUNE_TOOLKIT_CONTROL_ACCESSIBLE_H_

#include <windows.h>

#include <oleacc.h>

class CControlUI;

class CControlAccessible final : public IAccessible {
 public:
  // |control|'s object, made at the first ask and kept by the control, with
  // a reference for the caller.
  static CControlAccessible* For(CControlUI* control);

  CControlAccessible(const CControlAccessible&) = delete;
  CControlAccessible& operator=(const CControlAccessible&) = delete;

  // Cuts the object off its control (the control is going).
  void Detach() { control_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IDispatch: no type information; readers call IAccessible directly.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* arg_error) override;

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override;
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override;
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override;
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override;
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

 private:
  explicit CControlAccessible(CControlUI* control) : control_(control) {}
  ~CControlAccessible() = default;

  // The control |child| names (see the file comment); E_INVALIDARG for a
  // child id that names none.
  HRESULT Resolve(const VARIANT& child, CControlUI** control) const;

  LONG references_ = 1;
  CControlUI* control_;
};

#endif  // TRELLUNE_TOOLKIT_CONTROL_ACCESSIBLE_H_
