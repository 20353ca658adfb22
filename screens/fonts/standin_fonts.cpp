// Stand-in fonts until the glyph art is compiled: a box for every visible code.
#include <cstddef>

#include "device/adapter_font.h"
#include "screens/fonts.h"

namespace {
constexpr std::array<uint8_t, 4096> BoxFont() {
  std::array<uint8_t, 4096> font{};
  for (int g = 1; g < 256; ++g) {
    if (g == 0x20 || g == 0xFF) continue;
    for (int row = 2; row < 14; ++row) font[static_cast<size_t>(g * 16 + row)] = (row == 2 || row == 13) ? 0x7E : 0x42;
  }
  return font;
}
}  // namespace

namespace device {
const std::array<uint8_t, 4096> kAdapterFont = BoxFont();
}
namespace screens {
const std::array<uint8_t, 4096> ProgramFont = BoxFont();
}
