// Our PNG encoder, read back by zlib (an independent inflate and CRC): every image comes
// back pixel for pixel, and the deflate stream stays valid on the inputs that stress it.
#include "host/capture/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "host/capture/deflate.h"
#include "host/pixels/rasterizer.h"
#include "device/display.h"
#include "device/display_model.h"
#include "screens/decoder.h"
#include "screens/fonts.h"
#include "screens/pictures.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/png_reader.h"

namespace {

using testing_support::DecodePng;
using testing_support::Inflate;

void ExpectRoundTrip(const std::vector<uint32_t>& pixels, int width, int height, int bits, int colour_type) {
  const testing_support::DecodedPng d = DecodePng(host::EncodePng(pixels, width, height));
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
  device::DisplayModel display;
  display.Sample();
  host::Pixels pixels;
  host::Rasterize(display, pixels);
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

TEST(PngEncoding, AlphaImagesKeepEveryPixelsAlpha) {
  std::vector<uint32_t> pixels;
  for (uint32_t i = 0; i < 23 * 5; ++i) pixels.push_back((i * 37 % 256) << 24 | i * 0x030507u);
  const testing_support::DecodedPng d = DecodePng(host::EncodePngWithAlpha(pixels, 23, 5));
  EXPECT_EQ(d.colour_type, 6);
  EXPECT_EQ(d.bits, 8);
  EXPECT_EQ(d.pixels, pixels);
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
