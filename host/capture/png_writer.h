// PNG images, written by our own encoder: a palette image (1, 2, 4 or 8 bits a pixel)
// when the image has 256 colours or fewer, as a text screen always has, else 8-bit RGB;
// or 8-bit RGBA for an image with transparency (the desktop icons).
// The same image gives the same bytes from every build.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// pixels: width * height values 0xFFRRGGBB, row by row.
std::vector<uint8_t> EncodePng(const std::vector<uint32_t>& pixels, int width, int height);

// pixels: 0xAARRGGBB, written as 8-bit RGBA.
std::vector<uint8_t> EncodePngWithAlpha(const std::vector<uint32_t>& pixels, int width, int height);

// False with a message on failure.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
              std::string& error);
bool WritePngWithAlpha(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
                       std::string& error);

}  // namespace host
