#include "toolkit/zip_reader.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace toolkit {

// The archive bytes and a read position; minizip sees it as an open file.
struct ZipReader::MemoryStream {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  uint64_t position = 0;
};

namespace {

// minizip's I/O callbacks over a MemoryStream passed as |opaque|. Every
// access is clamped to the buffer: a seek outside it fails, a read past the
// end returns what is left.
voidpf ZCALLBACK OpenStream(voidpf opaque, const void* /*name*/, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  auto* stream = static_cast<ZipReader::MemoryStream*>(opaque);
  stream->position = 0;
  return stream;
}

uLong ZCALLBACK ReadStream(voidpf /*opaque*/, voidpf file, void* buffer, uLong size) {
  auto* stream = static_cast<ZipReader::MemoryStream*>(file);
  uint64_t left = stream->size - stream->position;
  uLong count = static_cast<uLong>(std::min<uint64_t>(left, size));
  if (count > 0) std::memcpy(buffer, stream->data + stream->position, count);
  stream->position += count;
  return count;
}

uLong ZCALLBACK WriteStream(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellStream(voidpf /*opaque*/, voidpf file) {
  return static_cast<ZipReader::MemoryStream*>(file)->position;
}

long ZCALLBACK SeekStream(voidpf /*opaque*/, voidpf file, ZPOS64_T offset, int origin) {
  auto* stream = static_cast<ZipReader::MemoryStream*>(file);
  uint64_t base;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = stream->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = stream->size; break;
    default: return -1;
  }
  // minizip passes offsets as unsigned; a value past the end (or a wrapped
  // "negative" one) is refused rather than clamped.
  if (offset > stream->size || base > stream->size - offset) return -1;
  stream->position = base + offset;
  return 0;
}

int ZCALLBACK CloseStream(voidpf, voidpf) { return 0; }
int ZCALLBACK StreamError(voidpf, voidpf) { return 0; }

}  // namespace

ZipReader::ZipReader() = default;

ZipReader::~ZipReader() { Close(); }

bool ZipReader::Open(const void* data, size_t size) {
  Close();
  if (data == nullptr || size == 0) return false;
  stream_ = std::make_unique<MemoryStream>();
  stream_->data = static_cast<const uint8_t*>(data);
  stream_->size = size;

  zlib_filefunc64_def functions = {};
  functions.zopen64_file = OpenStream;
  functions.zread_file = ReadStream;
  functions.zwrite_file = WriteStream;
  functions.ztell64_file = TellStream;
  functions.zseek64_file = SeekStream;
  functions.zclose_file = CloseStream;
  functions.zerror_file = StreamError;
  functions.opaque = stream_.get();
  handle_ = unzOpen2_64("memory", &functions);
  if (handle_ == nullptr) {
    stream_.reset();
    return false;
  }
  return true;
}

void ZipReader::Close() {
  if (handle_ != nullptr) unzClose(handle_);
  handle_ = nullptr;
  stream_.reset();
}

bool ZipReader::is_open() const { return handle_ != nullptr; }

bool ZipReader::Read(const std::string& name, std::string* contents) {
  contents->clear();
  if (handle_ == nullptr || name.empty()) return false;
  // Case-sensitive lookup (1); minizip walks the central directory itself.
  if (unzLocateFile(handle_, name.c_str(), 1) != UNZ_OK) return false;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(handle_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  if ((info.flag & 1) != 0) return false;  // encrypted: the skin never is
  if (info.uncompressed_size > kMaxMemberSize) return false;
  // A stored member cannot be larger than the archive; a deflated one is
  // checked while it is read. The declared size is never trusted for more
  // than the reservation.
  if (unzOpenCurrentFile(handle_) != UNZ_OK) return false;
  const uint64_t declared = info.uncompressed_size;
  contents->reserve(static_cast<size_t>(std::min<uint64_t>(declared, stream_->size * 4 + 4096)));
  char chunk[16384];
  bool ok = true;
  while (true) {
    int got = unzReadCurrentFile(handle_, chunk, sizeof(chunk));
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (contents->size() + static_cast<uint64_t>(got) > declared) {
      ok = false;
      break;
    }
    contents->append(chunk, static_cast<size_t>(got));
  }
  // Closing checks the CRC once the whole member was read.
  int close_result = unzCloseCurrentFile(handle_);
  if (!ok || close_result != UNZ_OK || contents->size() != declared) {
    contents->clear();
    return false;
  }
  return true;
}

}  // namespace toolkit
