// The VGA's picture of colour text mode 3: the display model to a 720 x 400 image, 9 dots a
// cell. What shows where (rows, glyph lines, colours, blink, the cursor) the model says;
// this only paints it. No SDL here: the window, the PNG writer and the benchmarks all draw
// with this.
#pragma once
#include <cstdint>
#include <vector>

#include "device/display_model.h"

namespace host {

constexpr int kScreenWidth = device::kTextColumns * device::kCellDots;  // 720
constexpr int kScreenHeight = device::kScanLines;                       // 400
constexpr int kCellWidth = device::kCellDots;

// Pixels are 0xFFRRGGBB, row by row, kScreenWidth a row.
using Pixels = std::vector<uint32_t>;

// A part of the image: scan lines [first_line, end_line) of the cells [first_column,
// end_column).
struct ImageArea {
  int first_line = 0, end_line = kScreenHeight;
  int first_column = 0, end_column = device::kTextColumns;
  bool operator==(const ImageArea&) const = default;
};
using ImageAreas = std::vector<ImageArea>;

// Draws the frame; pixels is resized to kScreenWidth * kScreenHeight.
void Rasterize(const device::DisplayModel& display, Pixels& pixels);
// Draws only the given areas; the rest keeps what pixels holds.
void Rasterize(const device::DisplayModel& display, Pixels& pixels, const ImageAreas& areas);

// The areas that after draws differently from before: the whole image when the rows, the
// colours, the font or the cursor moved; else the runs of cells that look different (runs
// a few cells apart joined, and a run of the same columns on the rows below grown
// downwards), so that a scattered change is a few small areas.
void ChangedAreas(const device::DisplayModel& before, const device::DisplayModel& after, ImageAreas& areas);
bool DrawsTheSame(const device::DisplayModel& a, const device::DisplayModel& b);

}  // namespace host
