// PNG files of an image (libpng), 8-bit RGB.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// pixels: width * height values 0xFFRRGGBB, row by row. False with a message on failure.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
              std::string& error);

}  // namespace host
