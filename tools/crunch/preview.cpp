#include "tools/crunch/preview.h"

#include <array>
#include <vector>

#include "device/display.h"
#include "host/png_writer.h"
#include "screens/fonts.h"

namespace crunch {

namespace {

constexpr std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace

std::vector<uint32_t> RenderPage() {
  std::vector<uint32_t> pixels(static_cast<size_t>(kPageWidth * kPageHeight));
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
          pixels[static_cast<size_t>((row * kCellHeight + y) * kPageWidth + column * kCellWidth + x)] =
              0xFF000000u | (on ? fg : bg);
        }
      }
    }
  return pixels;
}

bool WritePreview(const std::string& path, std::string& error) {
  return host::WritePng(path, RenderPage(), kPageWidth, kPageHeight, error);
}

}  // namespace crunch
