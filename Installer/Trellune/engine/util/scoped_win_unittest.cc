/*
 * Checks the Windows owner wrappers by watching the system's own state rather than the wrappers'
 * insides. Each test hands a real event, registry key, COM object or GDI object to a wrapper and
 * then asks the system whether it is still open, selected or deleted. Moves are expected to leave
 * exactly one owner, Take to give the raw value up unclosed, and scope ends to close it.
 */
#include "engine/util/scoped_win.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// GetHandleInformation fails on a value that no longer names an open handle, so this tells whether
// a wrapper has closed it yet.
bool IsOpenHandle(HANDLE handle) {
  DWORD flags = 0;
  return ::GetHandleInformation(handle, &flags) != FALSE;
}

TEST(ScopedWinTest, HandleIsClosedOnceWhateverWayItGoes) {
  HANDLE raw = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(nullptr, raw);
  {
    ScopedHandle first(raw);
    ScopedHandle second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(IsOpenHandle(raw));
  }
  // Only the moved-to holder owned the event, so its scope end closed it, and the moved-from one
  // had nothing left to close.
  EXPECT_FALSE(IsOpenHandle(raw));

  // Reset closes the old value; Take hands it over unclosed.
  HANDLE kept = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE replaced = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScopedHandle holder(replaced);
  // Reset closes the old event before taking the new one.
  holder.Reset(kept);
  EXPECT_FALSE(IsOpenHandle(replaced));
  EXPECT_EQ(kept, holder.Take());
  EXPECT_FALSE(holder);
  EXPECT_TRUE(IsOpenHandle(kept));
  ::CloseHandle(kept);
}

TEST(ScopedWinTest, NoHandleAnswersHoldNothing) {
  EXPECT_FALSE(ScopedHandle(nullptr));
  EXPECT_FALSE(ScopedHandle(INVALID_HANDLE_VALUE));
}

// With every out-parameter null this only asks whether |key| is still an open key; after closing
// it answers ERROR_INVALID_HANDLE.
LONG QueryKey(HKEY key) {
  return ::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
}

TEST(ScopedWinTest, RegistryKeyReceivedFromOpenIsClosed) {
  HKEY raw = nullptr;
  {
    ScopedRegKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.Receive()));
    raw = key.get();
    EXPECT_EQ(ERROR_SUCCESS, QueryKey(raw));
  }
  EXPECT_EQ(ERROR_INVALID_HANDLE, QueryKey(raw));
}

// Counts its references; deleted at none.
class CountingUnknown : public IUnknown {
 public:
  explicit CountingUnknown(int* releases) : releases_(releases) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // Never deletes: the object lives on the test's stack, and only the count of Release calls
  // matters.
  ULONG STDMETHODCALLTYPE Release() override {
    ++*releases_;
    return --references_;
  }

 private:
  int* releases_;
  ULONG references_ = 1;
};

TEST(ScopedWinTest, ComPointerReleasesItsOneReference) {
  int releases = 0;
  CountingUnknown object(&releases);
  {
    ScopedComPtr<IUnknown> first(&object);
    ScopedComPtr<IUnknown> second;
    second = std::move(first);
    EXPECT_EQ(0, releases);
  }
  EXPECT_EQ(1, releases);
}

// The bitmap can only be deleted once it is no longer selected, so the selection must be undone
// before Reset runs.
TEST(ScopedWinTest, SelectedObjectIsSelectedBackBeforeItIsDeleted) {
  ScopedMemoryDc dc(::CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  const HGDIOBJ original = ::GetCurrentObject(dc.get(), OBJ_BITMAP);
  ScopedGdiObject<HBITMAP> bitmap(::CreateCompatibleBitmap(dc.get(), 4, 4));
  ASSERT_TRUE(bitmap);
  {
    ScopedSelectObject selected(dc.get(), bitmap.get());
    EXPECT_EQ(bitmap.get(), ::GetCurrentObject(dc.get(), OBJ_BITMAP));
  }
  EXPECT_EQ(original, ::GetCurrentObject(dc.get(), OBJ_BITMAP));
  const HGDIOBJ raw = bitmap.get();
  bitmap.Reset();
  // GetObjectType answers 0 for a handle that no longer names a GDI object.
  EXPECT_EQ(0u, ::GetObjectType(raw));  // deleted
}

}  // namespace
