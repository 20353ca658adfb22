// The program's own 8x16 character set: 256 glyphs, 16 bytes each, top row first,
// bit 7 the leftmost pixel. (The adapter's own font is device::kAdapterFont.)
#pragma once
#include <array>
#include <cstdint>

namespace screens {
extern const std::array<uint8_t, 4096> ProgramFont;
}
