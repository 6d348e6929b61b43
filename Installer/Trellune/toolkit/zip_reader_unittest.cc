// The ZIP reader on archives written by Python's zipfile and Info-ZIP zip,
// and on damaged copies of them.
#include "toolkit/zip_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/testing/fixtures.h"

namespace {

using toolkit::ZipReader;
using toolkit_testing::Fixture;

// Builds 100000 bytes where byte i is (i * 7) mod 251. Each fixture's dir/data.bin must equal it,
// and at that size it spans several of Read's 16 KB chunks.
std::string Pattern() {
  std::string data(100000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7) % 251);
  return data;
}

// Compared byte for byte with hello.txt in every archive.
const char kHello[] = "\xe4\xbd\xa0\xe5\xa5\xbd, skin\n";

TEST(ZipReader, ReadsArchivesOfIndependentTools) {
  const wchar_t* archives[] = {L"py_stored.zip",        L"py_deflated.zip",
                               L"py_descriptor.zip",    L"infozip_deflated.zip",
                               L"infozip_stored.zip"};
  for (const wchar_t* name : archives) {
    SCOPED_TRACE(testing::Message() << name);
    std::string bytes = Fixture(name);
    ASSERT_FALSE(bytes.empty());
    ZipReader reader;
    ASSERT_TRUE(reader.Open(bytes.data(), bytes.size()));
    std::string contents;
    ASSERT_TRUE(reader.Read("hello.txt", &contents));
    EXPECT_EQ(kHello, contents);
    ASSERT_TRUE(reader.Read("dir/data.bin", &contents));
    EXPECT_TRUE(contents == Pattern());
    EXPECT_FALSE(reader.Read("HELLO.TXT", &contents));  // names are case-sensitive
    EXPECT_FALSE(reader.Read("missing.txt", &contents));
    // A failed Read must clear contents, not keep the data.bin bytes read before.
    EXPECT_TRUE(contents.empty());
  }
}

TEST(ZipReader, ReadsStreamedMemberWithDataDescriptor) {
  std::string bytes = Fixture(L"infozip_stream.zip");
  ZipReader reader;
  ASSERT_TRUE(reader.Open(bytes.data(), bytes.size()));
  std::string contents;
  // This member's sizes follow its data in a data descriptor, so the local header alone does not
  // give them.
  ASSERT_TRUE(reader.Read("-", &contents));
  EXPECT_TRUE(contents == Pattern());
}

TEST(ZipReader, DamagedArchivesFailCleanly) {
  struct Case {
    const wchar_t* archive;
    bool opens;          // the central directory itself is intact
    const char* member;  // read from it when it opens
  } cases[] = {
      {L"truncated.zip", false, nullptr},
      {L"bad_directory_offset.zip", false, nullptr},
      {L"bad_local_offset.zip", true, "dir/data.bin"},
      {L"huge_size.zip", true, "hello.txt"},
      {L"huge_stored_size.zip", true, "hello.txt"},
      {L"bad_crc.zip", true, "hello.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.archive);
    std::string bytes = Fixture(c.archive);
    ASSERT_FALSE(bytes.empty());
    // The reader gets an exact-size heap copy, so a read past the end would
    // touch memory that is not the archive's.
    std::unique_ptr<char[]> exact(new char[bytes.size()]);
    memcpy(exact.get(), bytes.data(), bytes.size());
    ZipReader reader;
    ASSERT_EQ(c.opens, reader.Open(exact.get(), bytes.size()));
    // Seeding contents shows that Read clears it even when it fails before reading anything.
    std::string contents = "stale";
    // When Open fails, hello.txt is still requested, and Read must fail because the reader stays
    // closed.
    EXPECT_FALSE(reader.Read(c.member != nullptr ? c.member : "hello.txt", &contents));
    EXPECT_TRUE(contents.empty());
  }
}

TEST(ZipReader, NullEmptyOrForeignInputDoesNotOpen) {
  ZipReader reader;
  EXPECT_FALSE(reader.Open(nullptr, 10));
  // A zero size is refused even with non-null data.
  EXPECT_FALSE(reader.Open("PK", 0));
  std::string noise(4096, 'x');
  // Bytes that hold no ZIP central directory make minizip's open fail, so Open returns false.
  EXPECT_FALSE(reader.Open(noise.data(), noise.size()));
  std::string contents;
  // Every Open above failed, so the reader is closed and Read fails.
  EXPECT_FALSE(reader.Read("hello.txt", &contents));
}

}  // namespace
