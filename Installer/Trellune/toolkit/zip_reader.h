// Reads members of a ZIP archive that is held in memory, through minizip with
// an I/O layer over the caller's bytes (no temporary file). Stored and
// deflated members, with or without data descriptors, are supported. A
// damaged archive makes Open or Read fail; nothing is read outside the bytes.
#ifndef TRELLUNE_TOOLKIT_ZIP_READER_H_
#define TRELLUNE_TOOLKIT_ZIP_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace toolkit {

class ZipReader {
 public:
  // Largest member that Read accepts; the skin's largest picture is far
  // below it, and it bounds what a damaged size field can make us allocate.
  static constexpr uint32_t kMaxMemberSize = 64u * 1024 * 1024;

  ZipReader();
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Opens the archive in |data|[0, |size|). The bytes are not copied: the
  // caller keeps them alive and unchanged until Close or destruction.
  // Returns false (and stays closed) for null or empty input or when the
  // central directory cannot be read.
  bool Open(const void* data, size_t size);
  void Close();
  bool is_open() const;

  // Reads the member named |name| (exact, case-sensitive, '/' separators)
  // into |contents|. Returns false when the archive is not open, the member
  // is missing, encrypted, larger than kMaxMemberSize, or its data is damaged
  // (bad offset, wrong size or checksum); |contents| is then cleared.
  bool Read(const std::string& name, std::string* contents);

 // The I/O layer's view of the bytes (defined in the .cc file).
  struct MemoryStream;

 private:
  std::unique_ptr<MemoryStream> stream_;
  void* handle_ = nullptr;  // unzFile
};

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_ZIP_READER_H_
