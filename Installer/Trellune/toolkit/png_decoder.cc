/*
 * Decodes a PNG held in memory into premultiplied ARGB through four passes that DecodePng runs in
 * order. ReadChunks walks and checksums the chunks into a Chunks record: header, palette with tRNS
 * alpha, colour key and the joined IDAT data. Inflate expands that data to exactly one filter byte
 * plus one row of samples per line, Unfilter rebuilds the rows in place, and Convert maps each
 * pixel to 0xAARRGGBB. Header faults give kCorrupt, valid kinds it does not take give
 * kUnsupported, and any later failure is kCorrupt with the picture left empty.
 */
#include "toolkit/png_decoder.h"

#include <stdlib.h>
#include <string.h>
#include <zlib.h>

namespace toolkit {

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Keeps the pixel buffer at 64 MiB at most in this 32-bit process.
const uint32_t kMaxSide = 4096;

// Values of the IHDR colour type byte; 1 and 5 are not listed, so SamplesPerPixel gives 0 for them
// and for any other byte.
enum ColourType : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

// Most significant byte first; the caller must make sure four bytes are readable at |at|.
uint32_t ReadBigEndian32(const unsigned char* at) {
  return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
         (static_cast<uint32_t>(at[2]) << 8) | at[3];
}

// At 8 bits per sample this is also bytes per pixel; 0 marks a colour type that ReadHeader rejects
// as corrupt.
int SamplesPerPixel(uint8_t colour_type) {
  switch (colour_type) {
    case kGrey:
    case kPalette:
      return 1;
    case kGreyAlpha:
      return 2;
    case kRgb:
      return 3;
    case kRgba:
      return 4;
  }
  return 0;
}

struct Header {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t colour_type = 0;
};

// What the chunks before IEND said, image data still compressed.
struct Chunks {
  Header header;
  bool have_header = false;
  std::vector<uint32_t> palette;  // 0xAARRGGBB, alpha from tRNS or opaque
  bool have_colour_key = false;   // grey or RGB tRNS
  uint8_t key[3] = {0, 0, 0};     // grey in key[0], or R, G, B
  std::string data;               // the IDAT chunks joined
};

PngResult ReadHeader(const unsigned char* body, uint32_t length, Header* header) {
  // The IHDR body is always 13 bytes: width, height, then five single-byte fields.
  if (length != 13) return PngResult::kCorrupt;
  header->width = ReadBigEndian32(body);
  header->height = ReadBigEndian32(body + 4);
  const uint8_t bit_depth = body[8];
  header->colour_type = body[9];
  const uint8_t compression = body[10], filter = body[11], interlace = body[12];
  // Malformed fields are checked before unsupported ones, so a header with zero width and bit
  // depth 16 is kCorrupt, not kUnsupported.
  if (header->width == 0 || header->height == 0 || SamplesPerPixel(header->colour_type) == 0 ||
      compression != 0 || filter != 0 || interlace > 1) {
    return PngResult::kCorrupt;
  }
  // For example, bit depth 16, interlace 1 or a width of 5000 gives kUnsupported.
  if (bit_depth != 8 || interlace != 0 || header->width > kMaxSide || header->height > kMaxSide)
    return PngResult::kUnsupported;
  return PngResult::kDecoded;
}

PngResult ReadChunks(const std::string& bytes, Chunks* chunks) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  // Input too short for the signature, or not starting with it, is kUnsupported like any PNG kind
  // this decoder leaves to others.
  if (size < sizeof(kSignature) || memcmp(data, kSignature, sizeof(kSignature)) != 0)
    return PngResult::kUnsupported;
  size_t at = sizeof(kSignature);
  for (;;) {
    // |at| never passes |size|, because each chunk is bounds-checked before |at| moves, so this
    // subtraction cannot wrap.
    if (size - at < 12) return PngResult::kCorrupt;  // length, type and CRC at least
    const uint32_t length = ReadBigEndian32(data + at);
    // Written as a subtraction so a large 32-bit length is never added; with size 100 and at 8, a
    // length of 81 exceeds 80 and is corrupt.
    if (length > size - at - 12) return PngResult::kCorrupt;
    const unsigned char* type = data + at + 4;
    const unsigned char* body = type + 4;
    const uint32_t stored_crc = ReadBigEndian32(body + length);
    // The checksum covers the type and body but not the length field; crc32(0L, Z_NULL, 0) gives
    // zlib's starting value.
    if (crc32(crc32(0L, Z_NULL, 0), type, length + 4) != stored_crc) return PngResult::kCorrupt;
    at += 12 + static_cast<size_t>(length);

    if (memcmp(type, "IHDR", 4) == 0) {
      if (chunks->have_header) return PngResult::kCorrupt;
      const PngResult header = ReadHeader(body, length, &chunks->header);
      if (header != PngResult::kDecoded) return header;
      chunks->have_header = true;
    } else if (!chunks->have_header) {
      return PngResult::kCorrupt;  // IHDR must come first
    } else if (memcmp(type, "PLTE", 4) == 0) {
      // One to 256 entries of three bytes each, so a length of 6 gives two entries; a later PLTE
      // replaces the earlier entries.
      if (length == 0 || length % 3 != 0 || length / 3 > 256) return PngResult::kCorrupt;
      chunks->palette.clear();
      for (uint32_t i = 0; i < length; i += 3) {
        chunks->palette.push_back(0xFF000000u | (static_cast<uint32_t>(body[i]) << 16) |
                                  (static_cast<uint32_t>(body[i + 1]) << 8) | body[i + 2]);
      }
    } else if (memcmp(type, "tRNS", 4) == 0) {
      const uint8_t colour_type = chunks->header.colour_type;
      if (colour_type == kPalette) {
        // Needs PLTE to have been read, since an empty palette makes any tRNS body too long; a
        // shorter body leaves the remaining entries opaque.
        if (length > chunks->palette.size()) return PngResult::kCorrupt;
        for (uint32_t i = 0; i < length; ++i)
          chunks->palette[i] = (chunks->palette[i] & 0x00FFFFFFu) | (static_cast<uint32_t>(body[i]) << 24);
      } else if (colour_type == kGrey || colour_type == kRgb) {
        const uint32_t samples = colour_type == kGrey ? 1 : 3;
        if (length != 2 * samples) return PngResult::kCorrupt;
        // 16-bit values; at 8 bits per sample only the low byte can match.
        for (uint32_t i = 0; i < samples; ++i) {
          if (body[2 * i] != 0) return PngResult::kCorrupt;
          chunks->key[i] = body[2 * i + 1];
        }
        chunks->have_colour_key = true;
      }
    } else if (memcmp(type, "IDAT", 4) == 0) {
      // The zlib stream may be split at any byte across IDAT chunks, so the bodies are joined in
      // order before inflating.
      chunks->data.append(reinterpret_cast<const char*>(body), length);
    } else if (memcmp(type, "IEND", 4) == 0) {
      // Nothing after IEND is read.
      break;
    } else if ((type[0] & 0x20) == 0) {
      return PngResult::kCorrupt;  // an unknown chunk marked critical
    }
  }
  // An image without IDAT data, or a palette image without PLTE, cannot be decoded.
  if (chunks->data.empty()) return PngResult::kCorrupt;
  if (chunks->header.colour_type == kPalette && chunks->palette.empty()) return PngResult::kCorrupt;
  return PngResult::kDecoded;
}

// Inflates the image data into exactly |expected| bytes.
bool Inflate(const std::string& compressed, size_t expected, std::vector<unsigned char>* out) {
  // The output is sized up front and inflate writes into it directly, so data longer than expected
  // runs out of room instead of growing the buffer.
  out->resize(expected);
  z_stream stream = {};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = out->data();
  stream.avail_out = static_cast<uInt>(expected);
  // One call with all input and Z_FINISH. It succeeds only when the stream ends and has filled
  // exactly |expected| bytes; for 5 x 4 RGBA that is (20 + 1) * 4 = 84.
  const int status = inflate(&stream, Z_FINISH);
  const bool whole = status == Z_STREAM_END && stream.total_out == expected;
  // Frees zlib's state whether or not the inflate succeeded.
  inflateEnd(&stream);
  return whole;
}

// Picks the neighbour nearest to left + up - up_left, preferring left, then up, on ties: left 10,
// up 20, up_left 15 gives estimate 15, distances 5, 5 and 0, so 15.
uint8_t Paeth(int left, int up, int up_left) {
  const int estimate = left + up - up_left;
  const int to_left = abs(estimate - left), to_up = abs(estimate - up),
            to_up_left = abs(estimate - up_left);
  if (to_left <= to_up && to_left <= to_up_left) return static_cast<uint8_t>(left);
  return static_cast<uint8_t>(to_up <= to_up_left ? up : up_left);
}

// Undoes the row filters in place; each row is its filter byte and |stride|
// bytes. False for an unknown filter type.
bool Unfilter(std::vector<unsigned char>* raw, uint32_t height, size_t stride, int pixel_bytes) {
  unsigned char* previous = nullptr;
  for (uint32_t y = 0; y < height; ++y) {
    // Rows sit at y * (stride + 1), with the filter byte first.
    unsigned char* row = raw->data() + y * (stride + 1);
    const unsigned char filter = row[0];
    unsigned char* line = row + 1;
    for (size_t x = 0; x < stride; ++x) {
      // Bytes of the first pixel have no left neighbour and the first row has no previous row;
      // those predictors are 0.
      const int left = x >= static_cast<size_t>(pixel_bytes) ? line[x - pixel_bytes] : 0;
      const int up = previous ? previous[x] : 0;
      const int up_left =
          previous && x >= static_cast<size_t>(pixel_bytes) ? previous[x - pixel_bytes] : 0;
      switch (filter) {
        case 0:
          break;
        case 1:
          // The cast wraps the sum modulo 256, undoing the encoder's wrapped difference.
          line[x] = static_cast<unsigned char>(line[x] + left);
          break;
        case 2:
          line[x] = static_cast<unsigned char>(line[x] + up);
          break;
        case 3:
          // The average is taken in int on sums up to 510, floored, and only then added.
          line[x] = static_cast<unsigned char>(line[x] + ((left + up) >> 1));
          break;
        case 4:
          line[x] = static_cast<unsigned char>(line[x] + Paeth(left, up, up_left));
          break;
        default:
          return false;
      }
    }
    // Later rows predict from this already reconstructed row, so rows must be undone top to
    // bottom.
    previous = line;
  }
  return true;
}

uint32_t Premultiply(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  // Opaque pixels skip the scaling, which would give the same channels.
  if (alpha == 255) return 0xFF000000u | (red << 16) | (green << 8) | blue;
  // Rounds to the nearest: alpha 128 and red 255 give (32640 + 127) / 255 = 128.
  const auto scale = [alpha](uint32_t value) { return (value * alpha + 127) / 255; };
  return (alpha << 24) | (scale(red) << 16) | (scale(green) << 8) | scale(blue);
}

// Converts the unfiltered rows into premultiplied ARGB. False when a palette
// index is past the palette.
bool Convert(const Chunks& chunks, const std::vector<unsigned char>& raw, size_t stride,
             DecodedPicture* picture) {
  const Header& header = chunks.header;
  // One uint32_t per pixel, top-down, with no row padding.
  picture->pixels.resize(static_cast<size_t>(header.width) * header.height);
  uint32_t* out = picture->pixels.data();
  for (uint32_t y = 0; y < header.height; ++y) {
    // Skips row y's filter byte.
    const unsigned char* p = raw.data() + y * (stride + 1) + 1;
    for (uint32_t x = 0; x < header.width; ++x) {
      // Alpha starts at 255, so types without alpha stay opaque unless the colour key matches.
      uint32_t r, g, b, a = 255;
      switch (header.colour_type) {
        case kGrey:
          r = g = b = p[0];
          if (chunks.have_colour_key && p[0] == chunks.key[0]) a = 0;
          p += 1;
          break;
        case kGreyAlpha:
          r = g = b = p[0];
          a = p[1];
          p += 2;
          break;
        case kRgb:
          r = p[0], g = p[1], b = p[2];
          if (chunks.have_colour_key && r == chunks.key[0] && g == chunks.key[1] &&
              b == chunks.key[2]) {
            a = 0;
          }
          p += 3;
          break;
        case kRgba:
          r = p[0], g = p[1], b = p[2], a = p[3];
          p += 4;
          break;
        // Only a palette image reaches here, since ReadHeader accepted five colour types and the
        // other four are handled above.
        default: {  // palette
          // The palette may have fewer than 256 entries, so a byte can index past it.
          if (p[0] >= chunks.palette.size()) return false;
          const uint32_t entry = chunks.palette[p[0]];
          // Entries already carry any alpha from tRNS.
          a = entry >> 24, r = (entry >> 16) & 0xFF, g = (entry >> 8) & 0xFF, b = entry & 0xFF;
          p += 1;
          break;
        }
      }
      *out++ = Premultiply(a, r, g, b);
    }
  }
  // Sides are at most kMaxSide, so they fit an int.
  picture->width = static_cast<int>(header.width);
  picture->height = static_cast<int>(header.height);
  return true;
}

}  // namespace

PngResult DecodePng(const std::string& bytes, DecodedPicture* picture) {
  *picture = DecodedPicture();
  Chunks chunks;
  const PngResult read = ReadChunks(bytes, &chunks);
  if (read != PngResult::kDecoded) return read;
  // Bytes per pixel, since only 8-bit samples reach this point.
  const int pixel_bytes = SamplesPerPixel(chunks.header.colour_type);
  const size_t stride = static_cast<size_t>(chunks.header.width) * pixel_bytes;
  std::vector<unsigned char> raw;
  // Each step runs only if the one before succeeded.
  if (!Inflate(chunks.data, (stride + 1) * chunks.header.height, &raw) ||
      !Unfilter(&raw, chunks.header.height, stride, pixel_bytes) ||
      !Convert(chunks, raw, stride, picture)) {
    *picture = DecodedPicture();
    return PngResult::kCorrupt;
  }
  return PngResult::kDecoded;
}

}  // namespace toolkit
