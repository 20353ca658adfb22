#include "tools/crunch/preview.h"

#include <array>
#include <vector>

#include "device/display.h"
#include "host/png_writer.h"
#include "screens/fonts.h"

namespace crunch {

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kWidth = device::kTextColumns * kCellWidth;
constexpr int kHeight = device::kTextRows * kCellHeight;

constexpr std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

std::vector<uint8_t> Render() {
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth * kHeight * 3));
  const device::VideoRam& memory = device::VideoMemory();
  for (int row = 0; row < device::kTextRows; ++row)
    for (int column = 0; column < device::kTextColumns; ++column) {
      const int at = row * device::kRowBytes + column * 2;
      const uint8_t character = memory[at];
      const uint8_t attribute = memory[at + 1];
      const uint32_t fg = kPalette[attribute & 15];
      const uint32_t bg = kPalette[attribute >> 4 & 7];
      for (int y = 0; y < kCellHeight; ++y) {
        const uint8_t bits = screens::ProgramFont[character * 16 + y];
        for (int x = 0; x < kCellWidth; ++x) {
          bool on = x < 8 ? (bits >> (7 - x) & 1) != 0 : (character >= 0xC0 && character <= 0xDF && (bits & 1) != 0);
          const uint32_t colour = on ? fg : bg;
          uint8_t* pixel = &rgb[static_cast<size_t>(((row * kCellHeight + y) * kWidth + column * kCellWidth + x) * 3)];
          pixel[0] = static_cast<uint8_t>(colour >> 16);
          pixel[1] = static_cast<uint8_t>(colour >> 8);
          pixel[2] = static_cast<uint8_t>(colour);
        }
      }
    }
  return rgb;
}

}  // namespace

bool WritePreview(const std::string& path, std::string& error) {
  const std::vector<uint8_t> rgb = Render();
  std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight));
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0xFF000000u | uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
  return host::WritePng(path, pixels, kWidth, kHeight, error);
}

}  // namespace crunch
