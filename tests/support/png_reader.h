// Reading back the PNGs our encoder writes (no filters, no interlace), through zlib's inflate
// and CRC, an implementation independent of ours. Each fault found is a test failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct DecodedPng {
  int width = 0, height = 0, bits = 0, colour_type = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB (0xFF... but for RGBA), row by row
};

DecodedPng DecodePng(const std::vector<uint8_t>& png);
DecodedPng ReadPngFile(const std::string& path);

// zlib's inflate of a stream expected to give expected_size bytes.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t expected_size);

}  // namespace testing_support
