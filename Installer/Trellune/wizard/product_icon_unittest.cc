// The product icon as the built programs carry it: their first icon group,
// one 32-bit frame for each size Windows asks for (16, 24, 32, 48 and 256
// pixels), every frame readable by the system, and the frames a window at
// 150 % asks for.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/testing/test_support.h"

namespace {

#pragma pack(push, 2)
// An icon group resource: a header and one entry per frame.
struct GroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
struct GroupEntry {
  BYTE width;  // 0 stands for 256
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  *reinterpret_cast<ULONG_PTR*>(found) =
      IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 0;
  return FALSE;  // the first is enough
}

int IconWidth(HICON icon) {
  ICONINFO info = {};
  if (!GetIconInfo(icon, &info)) return 0;
  BITMAP bitmap = {};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return bitmap.bmWidth;
}

class ProductIconTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ProductIconTest, FirstIconHasEveryFrameFrom16To256) {
  const std::wstring path = testing_support::HostPathToWindows(GetParam());
  HMODULE program = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, program) << GetLastError();
  ULONG_PTR first = 0;
  EnumResourceNamesW(program, RT_GROUP_ICON, TakeFirstName, reinterpret_cast<LONG_PTR>(&first));
  EXPECT_EQ(1u, first) << "the product icon is not the first icon group";

  HRSRC group_resource = FindResourceW(program, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(nullptr, group_resource);
  const auto* header =
      static_cast<const GroupHeader*>(LockResource(LoadResource(program, group_resource)));
  ASSERT_NE(nullptr, header);
  ASSERT_EQ(1, header->type);
  const auto* entries = reinterpret_cast<const GroupEntry*>(header + 1);
  std::set<int> sizes;
  for (int i = 0; i < header->count; ++i) {
    const int size = entries[i].width == 0 ? 256 : entries[i].width;
    SCOPED_TRACE(size);
    sizes.insert(size);
    EXPECT_EQ(entries[i].width, entries[i].height);
    EXPECT_EQ(32, entries[i].bit_count);
    // The frame itself, as the system reads it.
    HRSRC frame_resource = FindResourceW(program, MAKEINTRESOURCEW(entries[i].id), RT_ICON);
    ASSERT_NE(nullptr, frame_resource);
    const DWORD bytes = SizeofResource(program, frame_resource);
    std::vector<BYTE> frame(bytes);
    std::memcpy(frame.data(), LockResource(LoadResource(program, frame_resource)), bytes);
    HICON icon = CreateIconFromResourceEx(frame.data(), bytes, TRUE, 0x00030000, size, size, 0);
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(size, IconWidth(icon));
    DestroyIcon(icon);
  }
  EXPECT_EQ((std::set<int>{16, 24, 32, 48, 256}), sizes);

  // A window at 150 % asks for 24 and 48 pixels.
  for (const int side : {24, 48}) {
    HICON icon = static_cast<HICON>(
        LoadImageW(program, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0));
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(side, IconWidth(icon));
    DestroyIcon(icon);
  }
  FreeLibrary(program);
}

INSTANTIATE_TEST_SUITE_P(Programs, ProductIconTest,
                         ::testing::Values(SWEEPORA_EXE_PATH, POMERIX_EXE_PATH));

}  // namespace
