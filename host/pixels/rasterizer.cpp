#include "host/pixels/rasterizer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace host {

namespace {

using device::DisplayModel;

// For each glyph byte, which of its 8 dots are set, as all-ones masks (left dot first),
// so that a dot is drawn without a branch: background ^ ((foreground ^ background) & mask).
// Two dots to a 64-bit word, the left one first in memory, so that 8 dots are 4 word
// operations.
struct DotMasks {
  std::array<std::array<uint64_t, 4>, 256> masks = {};
  constexpr DotMasks() {
    for (int bits = 0; bits < 256; ++bits)
      for (int pair = 0; pair < 4; ++pair) {
        const uint64_t left = (bits & (0x80 >> (2 * pair))) ? 0xFFFFFFFFull : 0;
        const uint64_t right = (bits & (0x40 >> (2 * pair))) ? 0xFFFFFFFFull : 0;
        masks[bits][pair] = std::endian::native == std::endian::little ? left | right << 32 : right | left << 32;
      }
  }
};
constexpr DotMasks kDotMasks;

}  // namespace

void Rasterize(const DisplayModel& display, Pixels& pixels) { Rasterize(display, pixels, ImageAreas{ImageArea{}}); }

void Rasterize(const DisplayModel& display, Pixels& pixels, const ImageAreas& areas) {
  pixels.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  if (areas.empty()) return;
  const device::Cursor& cursor = display.cursor();
  const auto& sources = display.scan_lines();

  // What a row of cells needs on each of its scan lines, worked out once a row.
  struct CellDrawing {
    const uint8_t* glyph;
    uint64_t background;  // the colour in both halves
    uint64_t difference;  // ink ^ background, in both halves
    uint32_t ninth_mask;  // all ones for the line-drawing codes, which repeat the 8th dot
  };
  std::array<CellDrawing, device::kTextColumns> row_cells;

  for (const ImageArea& area : areas) {
    const int first_column = std::clamp(area.first_column, 0, device::kTextColumns);
    const int end_column = std::clamp(area.end_column, first_column, device::kTextColumns);
    int prepared_row = -1;
    int cursor_column = -1;
    uint32_t cursor_difference = 0;
    for (int y = std::max(area.first_line, 0); y < std::min(area.end_line, kScreenHeight); ++y) {
      const device::ScanLineSource source = sources[static_cast<size_t>(y)];
      if (source.row != prepared_row) {
        prepared_row = source.row;
        for (int column = first_column; column < end_column; ++column) {
          const device::CellLook look = display.Cell(source.row, column);
          row_cells[static_cast<size_t>(column)] = {display.Glyph(look.code), look.background * 0x100000001ull,
                                                    (look.ink ^ look.background) * 0x100000001ull,
                                                    look.ninth_dot ? 0xFFFFFFFFu : 0u};
        }
        cursor_column = display.CursorColumn(source.row);
        if (cursor_column < first_column || cursor_column >= end_column) cursor_column = -1;
        if (cursor_column >= 0) {
          const device::CellLook look = display.Cell(source.row, cursor_column);
          cursor_difference = look.foreground ^ look.background;
        }
      }
      uint32_t* const line = pixels.data() + static_cast<size_t>(y) * kScreenWidth;
      uint32_t* out = line + first_column * kCellWidth;
      for (int column = first_column; column < end_column; ++column) {
        const CellDrawing& cell = row_cells[static_cast<size_t>(column)];
        const uint8_t bits = cell.glyph[source.glyph_line];
        const auto& mask = kDotMasks.masks[bits];
        for (size_t pair = 0; pair < 4; ++pair) {
          const uint64_t two = cell.background ^ (cell.difference & mask[pair]);
          std::memcpy(out + 2 * pair, &two, sizeof two);
        }
        out[8] = static_cast<uint32_t>(cell.background) ^
                 (static_cast<uint32_t>(cell.difference) & cell.ninth_mask & (0u - (bits & 1u)));
        out += kCellWidth;
      }
      if (cursor_column >= 0 && cursor.DrawnOn(source.glyph_line)) {
        uint32_t* at = line + cursor_column * kCellWidth;
        const uint32_t bg = static_cast<uint32_t>(row_cells[static_cast<size_t>(cursor_column)].background);
        for (int dot = 0; dot < 8; ++dot) at[dot] = bg ^ cursor_difference;
      }
    }
  }
}

namespace {
// Changed cells this many apart or fewer go into one area: an area costs more to send
// than a few cells.
constexpr int kJoinGap = 3;
// Past this many areas the whole image is one: cheaper to send than many pieces.
constexpr size_t kMostAreas = 48;
}  // namespace

void ChangedAreas(const DisplayModel& a, const DisplayModel& b, ImageAreas& areas) {
  areas.clear();
  if (!a.SameLayoutAs(b)) {
    areas.push_back({});
    return;
  }
  // Otherwise only the cells' bytes and the blink phases differ.
  const bool text_blinked = b.blink_enabled() && a.text_blink_on() != b.text_blink_on();
  const bool cursor_blinked = b.cursor().shown && a.cursor().blink_on != b.cursor().blink_on;
  const auto& sources = b.scan_lines();
  const uint16_t start = b.snapshot().start_address;
  for (int y = 0; y < kScreenHeight;) {
    const int row = sources[static_cast<size_t>(y)].row;
    int end_line = y;
    while (end_line < kScreenHeight && sources[static_cast<size_t>(end_line)].row == row) ++end_line;
    int run_first = -1, run_end = -1;
    const auto close_run = [&] {
      if (run_first < 0) return;
      // The same columns changed on the row above: that area grows down.
      for (ImageArea& above : areas)
        if (above.end_line == y && above.first_column == run_first && above.end_column == run_end) {
          above.end_line = end_line;
          return;
        }
      areas.push_back({y, end_line, run_first, run_end});
    };
    // Most rows are as they were: one comparison of their bytes tells.
    const int cursor_column = cursor_blinked ? b.CursorColumn(row) : -1;
    const int row_start = device::CellAddress(start, row, 0);
    if (!text_blinked && cursor_column < 0 && row_start + device::kTextColumns <= device::kVideoMemoryCells &&
        std::memcmp(a.snapshot().memory.data() + row_start * 2, b.snapshot().memory.data() + row_start * 2,
                    device::kTextColumns * 2) == 0) {
      y = end_line;
      continue;
    }
    for (int column = 0; column < device::kTextColumns; ++column) {
      const device::CellLook before = a.Cell(row, column), after = b.Cell(row, column);
      if (before.code == after.code && before.ink == after.ink && before.background == after.background &&
          before.foreground == after.foreground && column != cursor_column)
        continue;
      if (run_first >= 0 && column - run_end > kJoinGap) {
        close_run();
        run_first = -1;
      }
      if (run_first < 0) run_first = column;
      run_end = column + 1;
    }
    close_run();
    if (areas.size() > kMostAreas) {
      areas.assign(1, ImageArea{});
      return;
    }
    y = end_line;
  }
}

bool DrawsTheSame(const DisplayModel& a, const DisplayModel& b) {
  ImageAreas areas;
  ChangedAreas(a, b, areas);
  return areas.empty();
}

}  // namespace host
