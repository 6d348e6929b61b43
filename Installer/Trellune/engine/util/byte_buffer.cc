#include "engine/util/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
// Room kept zero after the content, so that it always reads as a terminated
// narrow or wide text.
constexpr uint32_t kSlack = 8;
}  // namespace

ByteBuffer::ByteBuffer() = default;

ByteBuffer::~ByteBuffer() {
  Release();
}

bool ByteBuffer::Append(const void* bytes, uint32_t count) {
  if (!bytes || count == 0)
    return false;
  const uint64_t needed = uint64_t{size_} + count + kSlack;
  if (needed > std::numeric_limits<uint32_t>::max())
    return false;
  if (capacity_ < needed && !Grow(static_cast<uint32_t>(needed)))
    return false;
  memcpy(data_ + size_, bytes, count);
  size_ += count;
  return true;
}

void ByteBuffer::Release() {
  if (data_ && data_ != inline_)
    free(data_);
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

// Grows in whole steps above the current capacity, so that a run of small
// appends reallocates once per step rather than once per append.
bool ByteBuffer::Grow(uint32_t needed) {
  const uint64_t grown =
      uint64_t{step_} * ((needed - capacity_) / step_ + 1) + capacity_;
  if (grown > std::numeric_limits<uint32_t>::max())
    return false;
  const uint32_t new_capacity = static_cast<uint32_t>(grown);

  if (!data_) {
    if (new_capacity > kInlineSize) {
      auto* block = static_cast<uint8_t*>(calloc(new_capacity, 1));
      if (!block)
        return false;
      data_ = block;
      capacity_ = new_capacity;
    } else {
      memset(inline_, 0, sizeof(inline_));
      data_ = inline_;
      capacity_ = kInlineSize;
    }
    size_ = 0;
    return true;
  }

  uint8_t* block;
  if (data_ == inline_) {
    block = static_cast<uint8_t*>(malloc(new_capacity));
    if (!block)
      return false;
    memcpy(block, inline_, size_);
  } else {
    // On failure realloc leaves the old block, and the buffer, untouched.
    block = static_cast<uint8_t*>(realloc(data_, new_capacity));
    if (!block)
      return false;
  }
  memset(block + size_, 0, new_capacity - size_);
  data_ = block;
  capacity_ = new_capacity;
  return true;
}
