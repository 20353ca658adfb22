// The VGA's drawing of colour text mode 3: one display snapshot to a 720 x 400 image,
// 9-dot cells, glyph rows cut by the maximum scan line, the latched start address and
// preset row scan, blink, the cursor, and colours through the attribute palette and DAC.
// No SDL here: the window, the PNG writer and the benchmarks all draw with this.
#pragma once
#include <array>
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

// A part of the image: scan lines [first_line, end_line) of the cells [first_column,
// end_column).
struct ImageArea {
  int first_line = 0, end_line = kScreenHeight;
  int first_column = 0, end_column = device::kTextColumns;
  bool operator==(const ImageArea&) const = default;
};
using ImageAreas = std::vector<ImageArea>;

// Draws the snapshot; pixels is resized to kScreenWidth * kScreenHeight.
void Rasterize(const device::DisplaySnapshot& snapshot, Pixels& pixels);
// Draws only the given areas; the rest keeps what pixels holds.
void Rasterize(const device::DisplaySnapshot& snapshot, Pixels& pixels, const ImageAreas& areas);

// The areas that after draws differently from before: the whole image when a register,
// the palette, the DAC or the font changed; else the runs of cells that changed, whose
// blinking text or cursor changed phase (runs a few cells apart joined, and a run of the
// same columns on the rows below grown downwards), so that a scattered change is a few
// small areas.
void ChangedAreas(const device::DisplaySnapshot& before, const device::DisplaySnapshot& after, ImageAreas& areas);
bool DrawsTheSame(const device::DisplaySnapshot& a, const device::DisplaySnapshot& b);

}  // namespace host
