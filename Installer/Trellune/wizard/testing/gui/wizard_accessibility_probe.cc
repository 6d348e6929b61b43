// Reads the wizard's window as a screen reader does, from another process:
// the object of its client area through AccessibleObjectFromWindow, then the
// tree below it. Output in UTF-8, one line per node, indented by depth:
//   role=<n> state=<hex> name=<text> value=<text> action=<text> rect=<l,t,w,h>
//
//   tree                 prints the tree
//   do NAME [watch]      runs the default action of the first node named NAME;
//                        with "watch" it first hooks the wizard's state-change
//                        events and prints the first one heard for that node:
//                          event=statechange name=<text> state=<hex>
// The last line is "ok" or "error <what>"; the exit code is 0 or 1.
#include <windows.h>

#include <oleacc.h>
#include <stdio.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size - 1 : 0, '\0');
  if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
  return out;
}

std::wstring Take(BSTR text) {
  std::wstring value = text != nullptr ? text : L"";
  SysFreeString(text);
  return value;
}

VARIANT Self() {
  VARIANT v;
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

LONG Number(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, VARIANT*), IAccessible* object) {
  VARIANT v;
  VariantInit(&v);
  (object->*get)(Self(), &v);
  return v.vt == VT_I4 ? v.lVal : -1;
}

std::wstring Text(HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*),
                  IAccessible* object) {
  BSTR text = nullptr;
  (object->*get)(Self(), &text);
  return Take(text);
}

// Prints the tree below |object|; returns the first node named |wanted|
// (with a reference) or null.
IAccessible* Walk(IAccessible* object, int depth, const std::wstring& wanted, bool print) {
  LONG left = 0, top = 0, width = 0, height = 0;
  object->accLocation(&left, &top, &width, &height, Self());
  const std::wstring name = Text(&IAccessible::get_accName, object);
  if (print) {
    printf("%*srole=%ld state=%lx name=%s value=%s action=%s rect=%ld,%ld,%ld,%ld\n", depth * 2, "",
           Number(&IAccessible::get_accRole, object),
           static_cast<unsigned long>(Number(&IAccessible::get_accState, object)),
           Utf8(name).c_str(), Utf8(Text(&IAccessible::get_accValue, object)).c_str(),
           Utf8(Text(&IAccessible::get_accDefaultAction, object)).c_str(), left, top, width,
           height);
  }
  IAccessible* found = nullptr;
  if (!wanted.empty() && name == wanted) {
    object->AddRef();
    found = object;
  }
  LONG count = 0;
  object->get_accChildCount(&count);
  for (LONG i = 1; i <= count; ++i) {
    VARIANT id;
    id.vt = VT_I4;
    id.lVal = i;
    IDispatch* dispatch = nullptr;
    IAccessible* child = nullptr;
    if (object->get_accChild(id, &dispatch) != S_OK || dispatch == nullptr) continue;
    dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&child));
    dispatch->Release();
    if (child == nullptr) continue;
    IAccessible* below = Walk(child, depth + 1, found != nullptr ? L"" : wanted, print);
    if (found == nullptr)
      found = below;
    else if (below != nullptr)
      below->Release();
    child->Release();
  }
  return found;
}

std::wstring g_watched;
bool g_heard = false;

void CALLBACK OnStateChange(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                            DWORD) {
  IAccessible* source = nullptr;
  VARIANT id;
  VariantInit(&id);
  if (g_heard || FAILED(AccessibleObjectFromEvent(hwnd, object, child, &source, &id))) return;
  BSTR name = nullptr;
  source->get_accName(id, &name);
  VARIANT state;
  VariantInit(&state);
  source->get_accState(id, &state);
  source->Release();
  const std::wstring heard = Take(name);
  if (heard != g_watched) return;
  g_heard = true;
  printf("event=statechange name=%s state=%lx\n", Utf8(heard).c_str(),
         static_cast<unsigned long>(state.vt == VT_I4 ? state.lVal : 0));
}

int Fail(const char* what) {
  printf("error %s\n", what);
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Fail("usage");
  CoInitialize(nullptr);
  HWND window = FindWindowW(L"Trellune", nullptr);
  if (window == nullptr) return Fail("no window");
  IAccessible* root = nullptr;
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, IID_IAccessible,
                                        reinterpret_cast<void**>(&root))) ||
      root == nullptr)
    return Fail("no accessible object");
  const std::wstring command = argv[1];
  if (command == L"tree") {
    Walk(root, 0, L"", true);
  } else if (command == L"do" && argc >= 3) {
    IAccessible* target = Walk(root, 0, argv[2], false);
    if (target == nullptr) return Fail("no such node");
    const bool watch = argc >= 4 && std::wstring(argv[3]) == L"watch";
    HWINEVENTHOOK hook = nullptr;
    if (watch) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      g_watched = argv[2];
      hook = SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr,
                             OnStateChange, process, 0, WINEVENT_OUTOFCONTEXT);
      if (hook == nullptr) return Fail("no hook");
    }
    if (FAILED(target->accDoDefaultAction(Self()))) return Fail("default action refused");
    target->Release();
    // Out-of-context events arrive through this thread's messages.
    for (DWORD start = GetTickCount(); watch && !g_heard && GetTickCount() - start < 5000;) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      Sleep(20);
    }
    if (hook != nullptr) UnhookWinEvent(hook);
    if (watch && !g_heard) return Fail("no state change heard");
  } else {
    return Fail("usage");
  }
  root->Release();
  printf("ok\n");
  return 0;
}
