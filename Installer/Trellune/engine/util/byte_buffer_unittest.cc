/*
 * Checks ByteBuffer's choice between inline storage and a heap block, its capacity arithmetic, and
 * the zero tail after the content. Each test appends patterned bytes and compares them back, so a
 * byte lost or shifted while moving from inline storage to the heap, or during a reallocation,
 * shows as a mismatch.
 */
#include "engine/util/byte_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bytes seed, seed+7, seed+14 and so on, wrapped to 8 bits, so neighbouring bytes differ and a
// misplaced copy does not compare equal.
std::vector<uint8_t> Pattern(size_t count, uint8_t seed) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

// Every byte from size() up to capacity() must be zero; this is what lets the content be read as
// terminated text.
bool TailIsZero(const ByteBuffer& buffer) {
  for (uint32_t i = buffer.size(); i < buffer.capacity(); ++i) {
    if (buffer.data()[i] != 0)
      return false;
  }
  return true;
}

TEST(ByteBufferTest, FirstAppendPicksStorageByNeededSize) {
  // Needed is count + 8, and the first capacity is 4096 times (needed / 4096 + 1). For 4088,
  // needed is 4096, giving 4096 * 2 = 8192, which is above the inline 4096, so the buffer goes to
  // the heap.
  struct Case {
    uint32_t count;
    bool inline_storage;
    uint32_t capacity;
  } cases[] = {
      {1, true, 4096},
      {4087, true, 4096},   // needed 4095
      {4088, false, 8192},  // needed 4096: one step more than 4096
      {8183, false, 8192},   // needed 8191
      {8184, false, 12288},  // needed 8192: a whole step is always added
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ByteBuffer buffer;
    std::vector<uint8_t> bytes = Pattern(c.count, 3);
    ASSERT_TRUE(buffer.Append(bytes.data(), c.count));
    EXPECT_EQ(c.inline_storage, buffer.is_inline());
    EXPECT_EQ(c.capacity, buffer.capacity());
    EXPECT_EQ(c.count, buffer.size());
    EXPECT_EQ(0, memcmp(bytes.data(), buffer.data(), c.count));
    EXPECT_LE(buffer.size() + 8, buffer.capacity());
    EXPECT_TRUE(TailIsZero(buffer));
  }
}

TEST(ByteBufferTest, RejectsNullAndZeroCountWithoutChange) {
  ByteBuffer buffer;
  const uint8_t byte = 1;
  EXPECT_FALSE(buffer.Append(&byte, 0));
  EXPECT_FALSE(buffer.Append(nullptr, 5));
  EXPECT_EQ(nullptr, buffer.data());
  EXPECT_EQ(0u, buffer.size());
  EXPECT_EQ(0u, buffer.capacity());

  ASSERT_TRUE(buffer.Append("abc", 3));
  EXPECT_FALSE(buffer.Append("x", 0));
  EXPECT_EQ(3u, buffer.size());
  EXPECT_EQ(4096u, buffer.capacity());
}

// Many uneven appends cross from the inline storage to the heap and through
// several reallocations; every byte must survive each move.
TEST(ByteBufferTest, GrowthPastInlineStorageKeepsEveryByte) {
  ByteBuffer buffer;
  std::vector<uint8_t> expected;
  uint8_t seed = 0;
  // The third piece crosses over: size 4000 plus 95 plus 8 needs 4103, above 4096, so Grow makes
  // 8192 bytes on the heap and copies the inline bytes into it.
  for (uint32_t count : {1000u, 3000u, 95u, 1u, 4096u, 5000u, 7u, 12000u}) {
    std::vector<uint8_t> piece = Pattern(count, seed++);
    ASSERT_TRUE(buffer.Append(piece.data(), count));
    expected.insert(expected.end(), piece.begin(), piece.end());
    ASSERT_EQ(expected.size(), buffer.size());
    ASSERT_EQ(0, memcmp(expected.data(), buffer.data(), expected.size()));
    ASSERT_LE(buffer.size() + 8, buffer.capacity());
    ASSERT_EQ(0u, buffer.capacity() % 4096);
    ASSERT_TRUE(TailIsZero(buffer));
  }
  EXPECT_FALSE(buffer.is_inline());
}

// The zero tail makes the content readable as a terminated text.
TEST(ByteBufferTest, ContentReadsAsTerminatedText) {
  ByteBuffer buffer;
  ASSERT_TRUE(buffer.Append("hello ", 6));
  ASSERT_TRUE(buffer.Append("world", 5));
  // Passes only because zero bytes follow the eleven characters and end the string.
  EXPECT_STREQ("hello world", reinterpret_cast<const char*>(buffer.data()));
}

TEST(ByteBufferTest, ReleaseEmptiesAndAllowsReuse) {
  ByteBuffer buffer;
  std::vector<uint8_t> big = Pattern(10000, 9);
  ASSERT_TRUE(buffer.Append(big.data(), 10000));
  buffer.Release();
  EXPECT_EQ(nullptr, buffer.data());
  EXPECT_EQ(0u, buffer.size());
  EXPECT_EQ(0u, buffer.capacity());
  ASSERT_TRUE(buffer.Append("ab", 2));
  // With data() null after Release, the next small append starts over in the inline storage.
  EXPECT_TRUE(buffer.is_inline());
  EXPECT_EQ(2u, buffer.size());
  EXPECT_STREQ("ab", reinterpret_cast<const char*>(buffer.data()));
}

}  // namespace
