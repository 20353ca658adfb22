#include "tests/support/png_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace testing_support {

namespace {

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]);
}

}  // namespace

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t expected_size) {
  std::vector<uint8_t> out(expected_size + 1);
  uLongf size = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
  out.resize(size);
  return out;
}

DecodedPng DecodePng(const std::vector<uint8_t>& png) {
  DecodedPng d;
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
  const size_t channels = d.colour_type == 6 ? 4 : 3;
  const size_t row_bytes = d.colour_type == 3 ? (static_cast<size_t>(d.width) * d.bits + 7) / 8 : d.width * channels;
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
      if (d.colour_type == 6) {
        const uint8_t* p = &row[1 + x * 4];
        d.pixels.push_back(static_cast<uint32_t>(p[3]) << 24 | p[0] << 16 | p[1] << 8 | p[2]);
        continue;
      }
      const int bit = x * d.bits;
      const int i = (row[1 + bit / 8] >> (8 - d.bits - bit % 8)) & ((1 << d.bits) - 1);
      d.pixels.push_back(static_cast<size_t>(i) < palette.size() ? palette[i] : 0);
    }
  }
  return d;
}

DecodedPng ReadPngFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_GE(png.size(), 8u) << path;
  return png.size() >= 8 ? DecodePng(png) : DecodedPng{};
}

}  // namespace testing_support
