// A decoder for the plain PNG pictures that skins carry: 8 bits per sample,
// not interlaced, grey, grey with alpha, RGB, RGBA or palette (with or
// without a tRNS chunk). It exists so that showing the skin does not need
// the system's image codecs, whose start-up costs more than the decoding
// itself; anything it does not take is left to GDI+.
#ifndef TRELLUNE_TOOLKIT_PNG_DECODER_H_
#define TRELLUNE_TOOLKIT_PNG_DECODER_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace toolkit {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  // Top-down rows without padding, each pixel premultiplied 0xAARRGGBB (the
  // layout of PixelFormat32bppPARGB).
  std::vector<uint32_t> pixels;
};

enum class PngResult {
  kDecoded,
  // A well-formed PNG of a kind this decoder leaves to others (16-bit or
  // 1/2/4-bit samples, interlaced, larger than 4096 x 4096 pixels), or no
  // PNG at all.
  kUnsupported,
  // A PNG that cannot be decoded: bad chunk checksum, a chunk running past the
  // end, a missing or inconsistent header, palette or image data, an unknown
  // row filter, or image data that inflates to a different length.
  kCorrupt,
};

// Decodes |bytes|. On kDecoded |picture| holds the picture; otherwise it is
// left empty.
PngResult DecodePng(const std::string& bytes, DecodedPicture* picture);

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_PNG_DECODER_H_
