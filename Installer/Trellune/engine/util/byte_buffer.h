// A growable byte buffer that keeps small contents in place and moves larger
// ones to the heap. It holds the deciphered skin archive and HTTP response
// bodies.
#ifndef TRELLUNE_ENGINE_UTIL_BYTE_BUFFER_H_
#define TRELLUNE_ENGINE_UTIL_BYTE_BUFFER_H_

#include <cstdint>

class ByteBuffer {
 public:
  // Bytes kept in place before the first heap block is taken; also the step by
  // which the capacity grows.
  static constexpr uint32_t kInlineSize = 4096;
  static constexpr uint32_t kGrowthStep = 4096;

  ByteBuffer();
  ~ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Copies |count| bytes from |bytes| to the end. Returns false, changing
  // nothing, when |bytes| is null, |count| is 0, the size would overflow, or
  // memory cannot be obtained. Afterwards size() + 8 <= capacity() and every
  // byte between size() and capacity() is zero, so the content can be read as
  // a zero-terminated narrow or wide text.
  bool Append(const void* bytes, uint32_t count);

  // Frees a heap block; afterwards data() is null and size() and capacity()
  // are 0. The buffer can be appended to again.
  void Release();

  // The content: null while nothing was appended, else the inline storage or
  // the heap block. Owned by the buffer; valid until the next Append or
  // Release.
  const uint8_t* data() const { return data_; }
  uint8_t* data() { return data_; }
  uint32_t size() const { return size_; }
  uint32_t capacity() const { return capacity_; }
  // True while the content lives in the inline storage.
  bool is_inline() const { return data_ == inline_; }

 private:
  bool Grow(uint32_t needed);

  uint8_t inline_[kInlineSize];
  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
  uint32_t step_ = kGrowthStep;
};

#endif  // TRELLUNE_ENGINE_UTIL_BYTE_BUFFER_H_
