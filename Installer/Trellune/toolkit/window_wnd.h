// A native top-level window owned by a C++ object: registers the window
// class the object names, creates the window and forwards each of its
// messages to the object's HandleMessage. After the native window is gone,
// OnFinalMessage runs (the object may delete itself there).
#ifndef TRELLUNE_TOOLKIT_WINDOW_WND_H_
#define TRELLUNE_TOOLKIT_WINDOW_WND_H_

#include <windows.h>

class CWindowWnd {
 public:
  CWindowWnd();
  // Destroys a native window that still exists.
  virtual ~CWindowWnd();
  CWindowWnd(const CWindowWnd&) = delete;
  CWindowWnd& operator=(const CWindowWnd&) = delete;

  HWND GetHWND() const { return hwnd_; }
  operator HWND() const { return hwnd_; }

  // Registers the class (once per process; an existing registration is
  // reused) and creates the window. Returns the handle, or null when the
  // class cannot be registered or the window cannot be created.
  HWND Create(HWND parent, const wchar_t* title, DWORD style, DWORD ex_style, int x = CW_USEDEFAULT,
              int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT,
              HMENU menu = nullptr);

  void ShowWindow(bool show = true, bool take_focus = true);
  // Posts WM_CLOSE when the window exists.
  void Close();
  // Moves the window to the middle of the work area of its nearest monitor,
  // keeping it inside that area; neither activates nor resizes it.
  void CenterWindow();

  LRESULT SendMessage(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);
  LRESULT PostMessage(UINT msg, WPARAM wparam = 0, LPARAM lparam = 0);

 protected:
  // The class name the window registers under.
  virtual const wchar_t* GetWindowClassName() const = 0;
  virtual UINT GetClassStyle() const { return CS_DBLCLKS; }
  // Handles one message; the base passes it to DefWindowProc.
  virtual LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam);
  // Runs once the native window is destroyed (GetHWND() is null by then).
  virtual void OnFinalMessage(HWND hwnd);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  bool RegisterWindowClass();

  HWND hwnd_ = nullptr;
};

#endif  // TRELLUNE_TOOLKIT_WINDOW_WND_H_
