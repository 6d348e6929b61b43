/*
 * Tests DecodePng on PNGs built in memory from a PngSpec. MakePng writes IHDR, optional PLTE and
 * tRNS, the filtered rows compressed and split over two IDAT chunks, and IEND, each with its
 * checksum. The cases check that every row filter rebuilds the same pixels, that each colour type
 * and transparency form converts to the expected premultiplied values, and that each malformed or
 * unsupported input gives its PngResult with the picture left empty. A last test compares the
 * pixels against GDI+ decoding the same bytes.
 */
#include "toolkit/png_decoder.h"

#include <windows.h>
#include <shlwapi.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/gdiplus_include.h"
#include "toolkit/resource_manager.h"

namespace toolkit {
namespace {

// Most significant byte first, the order the decoder reads.
void PutBigEndian32(std::string* out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<char>(value >> shift));
}

// Writes the length, then the type and body, then a checksum over type and body only, matching
// what the decoder checks; a crc32 seed of 0 is zlib's starting value.
void AppendChunk(std::string* png, const char* type, const std::string& body) {
  PutBigEndian32(png, static_cast<uint32_t>(body.size()));
  const std::string typed = std::string(type, 4) + body;
  png->append(typed);
  PutBigEndian32(png, crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                            static_cast<uInt>(typed.size())));
}

// The predictor again, with ties going to a, then b, as in the decoder.
int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
  return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// Encodes |rows| (unfiltered samples, |pixel_bytes| per pixel) the way an
// encoder does: row y gets filter filters[y % filters.size()].
std::string FilterRows(const std::vector<std::string>& rows, int pixel_bytes,
                       const std::vector<int>& filters) {
  std::string out;
  for (size_t y = 0; y < rows.size(); ++y) {
    // Filters cycle by row: with {4, 3, 2, 1} rows 0 to 3 get Paeth, average, up and left.
    const int filter = filters[y % filters.size()];
    out.push_back(static_cast<char>(filter));
    for (size_t x = 0; x < rows[y].size(); ++x) {
      // Predictors are taken from the unfiltered samples, which are the values the decoder has
      // rebuilt when it reaches this byte.
      const int value = static_cast<unsigned char>(rows[y][x]);
      const int a = x >= static_cast<size_t>(pixel_bytes)
                        ? static_cast<unsigned char>(rows[y][x - pixel_bytes])
                        : 0;
      const int b = y > 0 ? static_cast<unsigned char>(rows[y - 1][x]) : 0;
      const int c = y > 0 && x >= static_cast<size_t>(pixel_bytes)
                        ? static_cast<unsigned char>(rows[y - 1][x - pixel_bytes])
                        : 0;
      // Indexed by filter type; (a + b) / 2 floors like the decoder's shift, since both sums are
      // non-negative.
      const int predictors[] = {0, a, b, (a + b) / 2, Paeth(a, b, c)};
      // The difference wraps through the char cast: value 3 with predictor 250 stores 9, and the
      // decoder's 9 + 250 wraps back to 3.
      out.push_back(static_cast<char>(value - predictors[filter]));
    }
  }
  return out;
}

// Width and height come first so that PngSpec{5, 4} sets them; colour_type has no default and
// every test sets it.
struct PngSpec {
  uint32_t width;
  uint32_t height;
  int bit_depth = 8;
  int colour_type;
  int interlace = 0;
  std::vector<std::string> rows;
  std::vector<int> filters = {0};
  std::string palette;  // PLTE body, written when not empty
  std::string trns;     // tRNS body, written when not empty
};

// compress writes a zlib stream, the format that inflateInit in the decoder reads.
std::string Compress(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  out.resize(size);
  return out;
}

std::string MakePng(const PngSpec& spec) {
  // Samples per pixel indexed by colour type; 1 and 5 are not PNG colour types and get 0.
  static const int kSamples[] = {1, 0, 3, 1, 2, 0, 4};
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBigEndian32(&header, spec.width);
  PutBigEndian32(&header, spec.height);
  // The 13-byte IHDR body: width, height, bit depth, colour type, compression 0, filter 0,
  // interlace.
  header += {static_cast<char>(spec.bit_depth), static_cast<char>(spec.colour_type), 0, 0,
             static_cast<char>(spec.interlace)};
  AppendChunk(&png, "IHDR", header);
  if (!spec.palette.empty()) AppendChunk(&png, "PLTE", spec.palette);
  if (!spec.trns.empty()) AppendChunk(&png, "tRNS", spec.trns);
  const std::string filtered = FilterRows(spec.rows, kSamples[spec.colour_type], spec.filters);
  // Two IDAT chunks: the decoder must join them.
  const std::string data = Compress(filtered);
  // Splitting the compressed stream at its middle byte cuts it inside the zlib data.
  AppendChunk(&png, "IDAT", data.substr(0, data.size() / 2));
  AppendChunk(&png, "IDAT", data.substr(data.size() / 2));
  AppendChunk(&png, "IEND", "");
  return png;
}

// Each value keeps only its low byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int value : values) out.push_back(static_cast<char>(value));
  return out;
}

// A 5 x 4 RGBA picture whose bytes differ from pixel to pixel and row to
// row, so that every filter has something to predict.
std::vector<std::string> GradientRows() {
  std::vector<std::string> rows;
  for (int y = 0; y < 4; ++y) {
    std::string row;
    for (int x = 0; x < 5; ++x) {
      // The formulas make neighbouring bytes differ; alpha is 255 at x == 0, so both the opaque
      // and the scaled Premultiply paths are covered, e.g. alpha 60 at x = 1, y = 0.
      row += Bytes({(x * 53 + y * 31) & 0xFF, (x * 17 + 200 * y) & 0xFF, (x * y * 29 + 7) & 0xFF,
                    x == 0 ? 255 : (x * 60 + y * 11) & 0xFF});
    }
    rows.push_back(row);
  }
  return rows;
}

// The decoder's rounding: for a = 255, (v * 255 + 127) / 255 is v itself.
uint32_t ExpectedPremultiplied(int r, int g, int b, int a) {
  auto scale = [a](int v) { return static_cast<uint32_t>((v * a + 127) / 255); };
  return (static_cast<uint32_t>(a) << 24) | (scale(r) << 16) | (scale(g) << 8) | scale(b);
}

TEST(PngDecoderTest, EveryRowFilterGivesTheSamePremultipliedPixels) {
  const std::vector<std::string> rows = GradientRows();
  std::vector<uint32_t> expected;
  for (const std::string& row : rows) {
    for (size_t i = 0; i < row.size(); i += 4) {
      expected.push_back(ExpectedPremultiplied(
          static_cast<unsigned char>(row[i]), static_cast<unsigned char>(row[i + 1]),
          static_cast<unsigned char>(row[i + 2]), static_cast<unsigned char>(row[i + 3])));
    }
  }
  // Each filter alone, then a mix; filters 2 to 4 on row 0 test the case with no previous row.
  const std::vector<std::vector<int>> filter_sets = {{0}, {1}, {2}, {3}, {4}, {4, 3, 2, 1}};
  for (const std::vector<int>& filters : filter_sets) {
    PngSpec spec{5, 4};
    spec.colour_type = 6;
    spec.rows = rows;
    spec.filters = filters;
    DecodedPicture picture;
    ASSERT_EQ(PngResult::kDecoded, DecodePng(MakePng(spec), &picture)) << filters[0];
    EXPECT_EQ(5, picture.width);
    EXPECT_EQ(4, picture.height);
    EXPECT_EQ(expected, picture.pixels) << "first filter " << filters[0];
  }
}

// The colour types of the format's header.
constexpr int kGrey = 0;
// The same numbers as the IHDR colour type byte the decoder checks.
constexpr int kRgb = 2;
constexpr int kPalette = 3;
constexpr int kGreyAlpha = 4;

// A picture of two pixels in one row, its chunks named as they are added.
struct TwoPixels {
  // A 2 x 1 picture; the setters return *this so a case can chain them inside the table.
  TwoPixels(int colour_type, std::string row) {
    spec.colour_type = colour_type;
    spec.rows = {std::move(row)};
  }
  TwoPixels& Palette(std::string body) {
    spec.palette = std::move(body);
    return *this;
  }
  TwoPixels& Transparency(std::string body) {
    spec.trns = std::move(body);
    return *this;
  }
  PngSpec spec{2, 1};
};

TEST(PngDecoderTest, ColourTypesAndTransparency) {
  struct Case {
    const char* name;
    TwoPixels picture;
    std::vector<uint32_t> expected;
  };
  // Worked cases: palette row {1, 0} picks entry 1 (40, 50, 60 as 0xFF28323C) then entry 0; a tRNS
  // body {0, 0x10} makes grey 0x10 fully transparent, so all channels premultiply to 0; alpha 0x80
  // on white gives 0x80 in each channel.
  const Case cases[] = {
      {"grey", TwoPixels(kGrey, Bytes({0x00, 0x80})), {0xFF000000u, 0xFF808080u}},
      {"grey with colour key", TwoPixels(kGrey, Bytes({0x10, 0x80})).Transparency(Bytes({0, 0x10})),
       {0x00000000u, 0xFF808080u}},
      {"grey alpha", TwoPixels(kGreyAlpha, Bytes({0xFF, 0x80, 0x40, 0xFF})),
       {0x80808080u, 0xFF404040u}},
      {"rgb", TwoPixels(kRgb, Bytes({1, 2, 3, 250, 251, 252})), {0xFF010203u, 0xFFFAFBFCu}},
      {"rgb with colour key",
       TwoPixels(kRgb, Bytes({1, 2, 3, 250, 251, 252})).Transparency(Bytes({0, 1, 0, 2, 0, 3})),
       {0x00000000u, 0xFFFAFBFCu}},
      {"palette", TwoPixels(kPalette, Bytes({1, 0})).Palette(Bytes({10, 20, 30, 40, 50, 60})),
       {0xFF28323Cu, 0xFF0A141Eu}},
      // tRNS shorter than the palette: the rest stays opaque.
      {"palette with alpha",
       TwoPixels(kPalette, Bytes({0, 1}))
           .Palette(Bytes({255, 255, 255, 40, 50, 60}))
           .Transparency(Bytes({0x80})),
       {0x80808080u, 0xFF28323Cu}},
  };
  for (const Case& c : cases) {
    DecodedPicture picture;
    ASSERT_EQ(PngResult::kDecoded, DecodePng(MakePng(c.picture.spec), &picture)) << c.name;
    EXPECT_EQ(c.expected, picture.pixels) << c.name;
  }
}

TEST(PngDecoderTest, RefusesWhatItCannotOrShouldNotDecode) {
  // A valid 2 x 1 RGBA picture that each changed case starts from.
  PngSpec good{2, 1};
  good.colour_type = 6;
  good.rows = {Bytes({1, 2, 3, 4, 5, 6, 7, 8})};
  const std::string png = MakePng(good);
  DecodedPicture picture;
  ASSERT_EQ(PngResult::kDecoded, DecodePng(png, &picture));

  // Captureless lambdas in the table convert to the function pointer this takes; each case changes
  // a copy of |good|.
  auto with = [&good](void (*change)(PngSpec*)) {
    PngSpec spec = good;
    change(&spec);
    return MakePng(spec);
  };
  std::string bad_crc = png;
  // 8 signature bytes, 4 length and 4 type bytes put offset 18 at the third byte of the width, so
  // the stored checksum no longer matches.
  bad_crc[8 + 8 + 2] ^= 1;  // a byte of IHDR's body
  std::string critical_chunk, ancillary_chunk;
  // Uppercase first letter: bit 0x20 clear, so the decoder treats the chunk as critical; the
  // lowercase "abCD" below is ancillary and skipped.
  AppendChunk(&critical_chunk, "ABCD", "x");
  AppendChunk(&ancillary_chunk, "abCD", "x");
  std::string unknown_critical = png, unknown_ancillary = png;
  // 8 signature bytes plus the 25-byte IHDR chunk (4 length, 4 type, 13 body, 4 checksum).
  unknown_critical.insert(8 + 25, critical_chunk);  // right after IHDR
  unknown_ancillary.insert(8 + 25, ancillary_chunk);
  const struct {
    const char* name;
    std::string bytes;
    PngResult result;
  } cases[] = {
      {"not a PNG", "GIF89a.....", PngResult::kUnsupported},
      {"empty", "", PngResult::kUnsupported},
      {"16-bit", with([](PngSpec* s) { s->bit_depth = 16; }), PngResult::kUnsupported},
      {"interlaced", with([](PngSpec* s) { s->interlace = 1; }), PngResult::kUnsupported},
      {"wider than 4096", with([](PngSpec* s) { s->width = 5000; }), PngResult::kUnsupported},
      {"cut after the header", png.substr(0, 8 + 25), PngResult::kCorrupt},
      {"cut inside a chunk", png.substr(0, png.size() - 20), PngResult::kCorrupt},
      {"unknown ancillary chunk", unknown_ancillary, PngResult::kDecoded},
      {"bad checksum", bad_crc, PngResult::kCorrupt},
      {"unknown critical chunk", unknown_critical, PngResult::kCorrupt},
      {"zero width", with([](PngSpec* s) { s->width = 0; }), PngResult::kCorrupt},
      {"colour type 5", with([](PngSpec* s) { s->colour_type = 5; }), PngResult::kCorrupt},
      {"more rows declared than stored", with([](PngSpec* s) { s->height = 2; }),
       PngResult::kCorrupt},
      {"fewer rows declared than stored",
       with([](PngSpec* s) { s->rows.push_back(s->rows[0]); }), PngResult::kCorrupt},
      {"row filter 5", with([](PngSpec* s) { s->filters = {5}; }), PngResult::kCorrupt},
      {"palette without PLTE", with([](PngSpec* s) { s->colour_type = 3; }), PngResult::kCorrupt},
      {"index past the palette",
       with([](PngSpec* s) {
         s->colour_type = 3;
         s->rows = {Bytes({0, 1})};
         s->palette = Bytes({1, 2, 3});
       }),
       PngResult::kCorrupt},
  };
  // The preset width shows that DecodePng clears the picture on failure.
  for (const auto& c : cases) {
    DecodedPicture out;
    out.width = 7;
    EXPECT_EQ(c.result, DecodePng(c.bytes, &out)) << c.name;
    if (c.result != PngResult::kDecoded) {
      EXPECT_EQ(0, out.width) << c.name;
      EXPECT_TRUE(out.pixels.empty()) << c.name;
    }
  }
}

// Our pixels against the system decoder's for the same file: GDI+ decodes it
// and converts it to premultiplied ARGB; rounding may differ by one.
TEST(PngDecoderTest, MatchesTheSystemDecoder) {
  // GDI+ must be started before any of its objects are made.
  ASSERT_TRUE(EnsureGdiplus());
  PngSpec spec{5, 4};
  spec.colour_type = 6;
  spec.rows = GradientRows();
  spec.filters = {4, 1, 2, 3};
  const std::string png = MakePng(spec);
  DecodedPicture ours;
  ASSERT_EQ(PngResult::kDecoded, DecodePng(png, &ours));

  IStream* stream =
      SHCreateMemStream(reinterpret_cast<const BYTE*>(png.data()), static_cast<UINT>(png.size()));
  ASSERT_NE(nullptr, stream);
  std::unique_ptr<Gdiplus::Bitmap> system(Gdiplus::Bitmap::FromStream(stream));
  ASSERT_TRUE(system && system->GetLastStatus() == Gdiplus::Ok);
  Gdiplus::Rect whole(0, 0, 5, 4);
  Gdiplus::BitmapData data;
  // Asks GDI+ to convert to premultiplied ARGB, the layout of DecodedPicture::pixels.
  ASSERT_EQ(Gdiplus::Ok, system->LockBits(&whole, Gdiplus::ImageLockModeRead,
                                          PixelFormat32bppPARGB, &data));
  for (int y = 0; y < 4; ++y) {
    // GDI+ rows may be padded, so each row is found through data.Stride rather than 5 * 4 bytes.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const char*>(data.Scan0) +
                                                            y * data.Stride);
    for (int x = 0; x < 5; ++x) {
      const uint32_t mine = ours.pixels[y * 5 + x], theirs = row[x];
      // Each of the four bytes of a pixel may differ by at most 1.
      for (int shift = 0; shift < 32; shift += 8) {
        const int difference =
            static_cast<int>((mine >> shift) & 0xFF) - static_cast<int>((theirs >> shift) & 0xFF);
        EXPECT_LE(abs(difference), 1) << "pixel " << x << "," << y << " byte " << shift / 8;
      }
    }
  }
  // The bitmap is unlocked and destroyed before the stream is released, since a bitmap made from a
  // stream may still read from it.
  system->UnlockBits(&data);
  system.reset();
  stream->Release();
}

}  // namespace
}  // namespace toolkit
