// Owners of the system's handles: each closes what it holds when it goes, so
// that no early return leaks a process handle, a registry key, a GDI object
// or a COM reference. Move-only; header-only, for the engine, report, wizard
// and toolkit alike.
#ifndef TRELLUNE_ENGINE_UTIL_SCOPED_WIN_H_
#define TRELLUNE_ENGINE_UTIL_SCOPED_WIN_H_

#include <windows.h>
#include <objbase.h>

#include <utility>

// Holds one value of Traits::Type and hands it to Traits::Close when it is
// replaced or the owner goes. Traits::IsHeld says which values need closing
// (the system's "no object" answers do not).
template <typename Traits>
class ScopedWin {
 public:
  using Type = typename Traits::Type;

  ScopedWin() = default;
  explicit ScopedWin(Type value) : value_(value) {}
  ~ScopedWin() { Close(); }
  ScopedWin(ScopedWin&& other) noexcept : value_(other.Take()) {}
  ScopedWin& operator=(ScopedWin&& other) noexcept {
    if (this != &other) Reset(other.Take());
    return *this;
  }
  ScopedWin(const ScopedWin&) = delete;
  ScopedWin& operator=(const ScopedWin&) = delete;

  Type get() const { return value_; }
  bool is_valid() const { return Traits::IsHeld(value_); }
  explicit operator bool() const { return is_valid(); }

  // Closes what is held and takes |value|.
  void Reset(Type value = Type()) {
    Close();
    value_ = value;
  }
  // Gives up the value without closing it.
  Type Take() { return std::exchange(value_, Type()); }
  // For the out parameter of a call that opens: closes what is held first.
  Type* Receive() {
    Reset();
    return &value_;
  }

 private:
  void Close() {
    if (Traits::IsHeld(value_)) Traits::Close(value_);
    value_ = Type();
  }

  Type value_ = Type();
};

namespace scoped_win_internal {

// A kernel handle. Both "no handle" answers count as nothing held: null
// (OpenProcess, CreateThread) and INVALID_HANDLE_VALUE (CreateFile,
// CreateToolhelp32Snapshot).
struct HandleTraits {
  using Type = HANDLE;
  static bool IsHeld(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void Close(HANDLE h) { ::CloseHandle(h); }
};

// Everything else: null is "nothing", and one system call closes it.
template <typename T, auto kClose>
struct NonNullTraits {
  using Type = T;
  static bool IsHeld(T value) { return value != nullptr; }
  static void Close(T value) { kClose(value); }
};

template <typename T>
struct ComTraits {
  using Type = T*;
  static bool IsHeld(T* object) { return object != nullptr; }
  static void Close(T* object) { object->Release(); }
};

}  // namespace scoped_win_internal

using ScopedHandle = ScopedWin<scoped_win_internal::HandleTraits>;
using ScopedRegKey = ScopedWin<scoped_win_internal::NonNullTraits<HKEY, ::RegCloseKey>>;
template <typename T>
using ScopedGdiObject = ScopedWin<scoped_win_internal::NonNullTraits<T, ::DeleteObject>>;
// A device context made with CreateCompatibleDC.
using ScopedMemoryDc = ScopedWin<scoped_win_internal::NonNullTraits<HDC, ::DeleteDC>>;
using ScopedIcon = ScopedWin<scoped_win_internal::NonNullTraits<HICON, ::DestroyIcon>>;
using ScopedLibrary = ScopedWin<scoped_win_internal::NonNullTraits<HMODULE, ::FreeLibrary>>;
// Holds one reference: Release() when it goes.
template <typename T>
using ScopedComPtr = ScopedWin<scoped_win_internal::ComTraits<T>>;
// Memory the system allocated with CoTaskMemAlloc for the caller
// (SHGetKnownFolderPath and the like).
template <typename T>
using ScopedCoTaskMem = ScopedWin<scoped_win_internal::NonNullTraits<T*, ::CoTaskMemFree>>;
// Memory the system allocated with LocalAlloc for the caller
// (CommandLineToArgvW, FormatMessage).
template <typename T>
using ScopedLocalMem = ScopedWin<scoped_win_internal::NonNullTraits<T*, ::LocalFree>>;

// The screen's or a window's device context from GetDC, handed back with
// ReleaseDC to the same window.
class ScopedGetDc {
 public:
  // |window| null: the screen.
  explicit ScopedGetDc(HWND window) : window_(window), dc_(::GetDC(window)) {}
  ~ScopedGetDc() {
    if (dc_ != nullptr) ::ReleaseDC(window_, dc_);
  }
  ScopedGetDc(const ScopedGetDc&) = delete;
  ScopedGetDc& operator=(const ScopedGetDc&) = delete;

  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// Selects |object| into |dc| and selects back what it replaced when it goes,
// so that the object can be deleted afterwards. Nothing happens for a null
// object or device context.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object)
      : dc_(dc), old_(dc != nullptr && object != nullptr ? ::SelectObject(dc, object) : nullptr) {}
  ~ScopedSelectObject() {
    if (old_ != nullptr) ::SelectObject(dc_, old_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

#endif  // TRELLUNE_ENGINE_UTIL_SCOPED_WIN_H_
