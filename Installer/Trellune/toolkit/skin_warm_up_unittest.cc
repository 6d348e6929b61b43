// The skin warm-up thread: pictures handed to it come back decoded.
#include "toolkit/skin_warm_up.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/testing/fixtures.h"
#include "toolkit/zip_reader.h"

namespace {

TEST(SkinWarmUpTest, DecodesHandedPicturesAndStartsOnce) {
  // The test skin's badge: 24 x 24, left half opaque red, right half red at
  // half alpha.
  const std::string archive = toolkit_testing::Fixture(L"test_skin.zip");
  toolkit::ZipReader zip;
  ASSERT_TRUE(zip.Open(archive.data(), archive.size()));
  std::string badge;
  ASSERT_TRUE(zip.Read("badge.png", &badge));

  std::vector<toolkit::SkinWarmUp::PictureFile> files = {{L"badge.png", badge},
                                                         {L"notes.txt", "not a picture"}};
  toolkit::SkinWarmUp warm_up;
  ASSERT_TRUE(warm_up.Start({}, &files));
  EXPECT_TRUE(files.empty());  // taken by the thread
  EXPECT_TRUE(warm_up.has_pictures());
  // One thread per owner: a second start changes nothing.
  std::vector<toolkit::SkinWarmUp::PictureFile> more = {{L"badge.png", badge}};
  EXPECT_FALSE(warm_up.Start({}, &more));
  EXPECT_EQ(1u, more.size());

  toolkit::SkinWarmUp::DecodedPictures pictures = warm_up.TakePictures();
  EXPECT_FALSE(warm_up.has_pictures());
  ASSERT_EQ(2u, pictures.size());
  EXPECT_EQ(L"badge.png", pictures[0].first);
  ASSERT_TRUE(pictures[0].second);
  EXPECT_EQ(24, pictures[0].second->width());
  EXPECT_EQ(24, pictures[0].second->height());
  EXPECT_EQ(0xFFFF0000u, pictures[0].second->Row(5)[3]);
  const uint32_t half = pictures[0].second->Row(5)[20];
  EXPECT_EQ(0x80u, half >> 24);
  EXPECT_NEAR(0x80, static_cast<int>((half >> 16) & 0xFF), 1);
  EXPECT_EQ(L"notes.txt", pictures[1].first);
  EXPECT_FALSE(pictures[1].second);
  EXPECT_TRUE(warm_up.TakePictures().empty());
}

TEST(SkinWarmUpTest, NothingToDoStartsNoThread) {
  toolkit::SkinWarmUp warm_up;
  std::vector<toolkit::SkinWarmUp::PictureFile> none;
  EXPECT_FALSE(warm_up.Start({}, &none));
  EXPECT_FALSE(warm_up.has_pictures());
  EXPECT_TRUE(warm_up.TakePictures().empty());
}

}  // namespace
