// The VGA's drawing of colour text mode 3: one display snapshot to a 720 x 400 image,
// 9-dot cells, glyph rows cut by the maximum scan line, the latched start address and
// preset row scan, blink, the cursor, and colours through the attribute palette and DAC.
// No SDL here: the window, the PNG writer and the benchmarks all draw with this.
#pragma once
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "device/snapshot.h"

namespace host {

constexpr int kScreenWidth = 720;   // 80 cells of 9 dots
constexpr int kScreenHeight = 400;  // scan lines shown
constexpr int kCellWidth = 9;

// Pixels are 0xFFRRGGBB, row by row, kScreenWidth a row.
using Pixels = std::vector<uint32_t>;

// The 6-bit DAC value as a VGA monitor shows it in 8 bits (0 -> 0, 63 -> 255).
constexpr uint8_t DacTo8Bits(uint8_t v) { return static_cast<uint8_t>(((v & 0x3F) * 255 + 31) / 63); }

// The colour (0xFFRRGGBB) that text colour 0-15 has: attribute palette, colour select,
// pel mask, then the DAC.
uint32_t TextColour(const device::DisplaySnapshot& snapshot, int colour);

// Where one displayed scan line comes from: the row of cells counted from the latched
// start address, and the glyph scan line within it. The row scan counter starts at the
// preset row scan and runs to the maximum scan line (counting on through 31 and wrapping
// when the preset is past it, as the 5-bit counter does).
struct ScanLineSource {
  int row = 0;
  int scan = 0;
};
std::array<ScanLineSource, kScreenHeight> ScanLineSources(const device::DisplaySnapshot& snapshot);

// Video memory offset (bytes) of the cell (column, row) counted from the start address,
// wrapping in the 32 KB as the CRTC's address counter does.
inline size_t CellOffset(uint16_t start_address, int row, int column) {
  return static_cast<size_t>((start_address + row * device::kTextColumns + column) * 2) %
         device::kVideoMemoryBytes;
}

using ScanLines = std::bitset<kScreenHeight>;

// Draws the snapshot; pixels is resized to kScreenWidth * kScreenHeight.
void Rasterize(const device::DisplaySnapshot& snapshot, Pixels& pixels);
// Draws only the given scan lines; the others keep what pixels holds.
void Rasterize(const device::DisplaySnapshot& snapshot, Pixels& pixels, const ScanLines& lines);

// The scan lines that after draws differently from before: all of them when a register,
// the palette, the DAC or the font changed; else those of the rows whose cells changed,
// whose blinking text or cursor changed phase.
// columns, when given, is set to the cells [first, end) that hold every change.
struct ColumnRange {
  int first = 0;
  int end = device::kTextColumns;
};
ScanLines ChangedLines(const device::DisplaySnapshot& before, const device::DisplaySnapshot& after,
                       ColumnRange* columns = nullptr);
inline bool DrawsTheSame(const device::DisplaySnapshot& a, const device::DisplaySnapshot& b) {
  return ChangedLines(a, b).none();
}

}  // namespace host
