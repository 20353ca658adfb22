// Our PNG encoder, read back by zlib (an independent inflate and CRC): every image comes
// back pixel for pixel, and the deflate stream stays valid on the inputs that stress it.
#include "host/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "host/deflate.h"
#include "host/rasterizer.h"
#include "device/display.h"
#include "device/snapshot.h"
#include "screens/decoder.h"
#include "screens/fonts.h"
#include "screens/pictures.h"
#include "tests/support/machine_fixture.h"

namespace {

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t expected_size) {
  std::vector<uint8_t> out(expected_size + 1);
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  out.resize(size);
  return out;
}

// A reader of the PNGs we write (no filters, no interlace): pixels as 0xFFRRGGBB.
struct Decoded {
  int width = 0, height = 0, bits = 0, colour_type = 0;
  std::vector<uint32_t> pixels;
};

Decoded Decode(const std::vector<uint8_t>& png) {
  Decoded d;
  const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  std::vector<uint32_t> palette;
  std::vector<uint8_t> idat;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Word(png, at);
    const std::string type(png.begin() + static_cast<long>(at + 4), png.begin() + static_cast<long>(at + 8));
    const uint8_t* data = &png[at + 8];
    EXPECT_EQ(crc32(0, &png[at + 4], length + 4), Word(png, at + 8 + length)) << type;
    if (type == "IHDR") {
      d.width = static_cast<int>(Word(png, at + 8));
      d.height = static_cast<int>(Word(png, at + 12));
      d.bits = data[8];
      d.colour_type = data[9];
    } else if (type == "PLTE") {
      for (uint32_t i = 0; i < length; i += 3)
        palette.push_back(0xFF000000u | data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + length);
    }
    at += 12 + length;
  }
  const size_t row_bytes = d.colour_type == 3 ? (static_cast<size_t>(d.width) * d.bits + 7) / 8 : d.width * 3u;
  const std::vector<uint8_t> raw = Inflate(idat, (row_bytes + 1) * d.height);
  EXPECT_EQ(raw.size(), (row_bytes + 1) * d.height);
  if (raw.size() != (row_bytes + 1) * d.height) return d;
  for (int y = 0; y < d.height; ++y) {
    const uint8_t* row = &raw[y * (row_bytes + 1)];
    EXPECT_EQ(row[0], 0);
    for (int x = 0; x < d.width; ++x) {
      if (d.colour_type == 2) {
        d.pixels.push_back(0xFF000000u | row[1 + x * 3] << 16 | row[2 + x * 3] << 8 | row[3 + x * 3]);
        continue;
      }
      const int bit = x * d.bits;
      const int i = (row[1 + bit / 8] >> (8 - d.bits - bit % 8)) & ((1 << d.bits) - 1);
      d.pixels.push_back(static_cast<size_t>(i) < palette.size() ? palette[i] : 0);
    }
  }
  return d;
}

void ExpectRoundTrip(const std::vector<uint32_t>& pixels, int width, int height, int bits, int colour_type) {
  const Decoded d = Decode(host::EncodePng(pixels, width, height));
  EXPECT_EQ(d.width, width);
  EXPECT_EQ(d.height, height);
  EXPECT_EQ(d.bits, bits);
  EXPECT_EQ(d.colour_type, colour_type);
  EXPECT_EQ(d.pixels, pixels);
}

class PngWriter : public testing_support::MachineTest {};

TEST_F(PngWriter, TheMenuScreenComesBackPixelForPixelAsAPaletteImage) {
  device::LoadFont(screens::ProgramFont.data());
  screens::DrawScreenImage(screens::MenuImage.data(), 0, screens::kMenuImageLength);
  device::DisplaySnapshot snapshot;
  device::TakeSnapshot(snapshot);
  host::Pixels pixels;
  host::Rasterize(snapshot, pixels);
  const std::vector<uint8_t> png = host::EncodePng(pixels, host::kScreenWidth, host::kScreenHeight);
  ExpectRoundTrip(pixels, host::kScreenWidth, host::kScreenHeight, 4, 3);
  EXPECT_LT(png.size(), 40000u);  // LZ77 finds the screen's repeats (the raw image is 144 KB)
}

TEST(PngEncoding, BitDepthFollowsTheColourCount) {
  // Widths that end inside a byte, for every packing.
  const struct {
    int colours, bits, colour_type;
  } cases[] = {{1, 1, 3}, {2, 1, 3}, {3, 2, 3}, {4, 2, 3}, {5, 4, 3}, {16, 4, 3}, {17, 8, 3}, {256, 8, 3}, {257, 8, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours);
    const int width = 37, height = 9;
    std::vector<uint32_t> pixels;
    for (int i = 0; i < width * height; ++i)
      pixels.push_back(0xFF000000u | static_cast<uint32_t>(i % c.colours) * 0x010203u);
    ExpectRoundTrip(pixels, width, height, c.bits, c.colour_type);
  }
}

TEST(Deflate, StreamsThatStressTheMatcherInflateToTheirInput) {
  std::mt19937 random(7);
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  inputs.push_back({42});
  inputs.push_back(std::vector<uint8_t>(100000, 0));  // matches of 258 at distance 1
  std::vector<uint8_t> noise(70000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());  // literals, all 256 codes
  inputs.push_back(noise);
  // A block repeated at the far edge of the window and just beyond it.
  std::vector<uint8_t> far(noise.begin(), noise.begin() + 1000);
  far.resize(32767 + 1000, 1);
  far.insert(far.end(), noise.begin(), noise.begin() + 1000);
  far.insert(far.end(), 32768 - 1000, 2);
  far.insert(far.end(), noise.begin(), noise.begin() + 1000);
  inputs.push_back(far);
  // Short repeats of every length 3-300, at every distance code.
  std::vector<uint8_t> mixed;
  for (int length = 3; length <= 300; ++length) {
    const size_t distance = 1u + (static_cast<size_t>(length) * 97u) % 30000u;
    for (int i = 0; i < length; ++i)
      mixed.push_back(mixed.size() >= distance ? mixed[mixed.size() - distance] : static_cast<uint8_t>(random()));
    mixed.push_back(static_cast<uint8_t>(random()));
  }
  inputs.push_back(mixed);
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.size());
    const std::vector<uint8_t> stream = host::ZlibCompress(input);
    EXPECT_EQ(Inflate(stream, input.size()), input);
    EXPECT_EQ(host::Adler32(input), adler32(1, input.data(), static_cast<uInt>(input.size())));
    EXPECT_EQ(host::Crc32(input), crc32(0, input.data(), static_cast<uInt>(input.size())));
  }
  EXPECT_LT(host::ZlibCompress(inputs[2]).size(), 1000u);
}

}  // namespace
