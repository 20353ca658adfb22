// Reading single pixels and rows of the compiled fonts in tests.
#pragma once
#include <array>
#include <cstdint>
#include <cstddef>

namespace fonts_test {

using Font = std::array<uint8_t, 4096>;

inline uint8_t Row(const Font& font, int code, int row) { return font[static_cast<size_t>(code * 16 + row)]; }

inline bool Lit(const Font& font, int code, int row, int column) {
  return (Row(font, code, row) >> (7 - column) & 1) != 0;
}

// The pixels of one column of a glyph as a 16-bit mask, bit 15 the top row.
inline uint16_t Column(const Font& font, int code, int column) {
  uint16_t mask = 0;
  for (int row = 0; row < 16; ++row)
    if (Lit(font, code, row, column)) mask |= static_cast<uint16_t>(0x8000 >> row);
  return mask;
}

inline bool Empty(const Font& font, int code) {
  for (int row = 0; row < 16; ++row)
    if (Row(font, code, row) != 0) return false;
  return true;
}

}  // namespace fonts_test
