#include "host/rasterizer.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host {

namespace {

using device::DisplaySnapshot;

constexpr int kVideoMemoryCells = device::kVideoMemoryBytes / 2;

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

bool CursorShown(const DisplaySnapshot& s) {
  return !s.cursor_off() && s.cursor_start() <= s.cursor_end() && s.cursor_blink_on();
}

}  // namespace

uint32_t TextColour(const DisplaySnapshot& s, int colour) {
  const uint8_t entry = s.palette[static_cast<size_t>(colour & 0x0F)] & 0x3F;
  // Mode control bit 7 takes DAC index bits 4-5 from colour select bits 0-1;
  // bits 6-7 always come from colour select bits 2-3.
  uint8_t index = (s.attribute_mode & 0x80) ? static_cast<uint8_t>((entry & 0x0F) | (s.color_select & 0x03) << 4)
                                            : entry;
  index = static_cast<uint8_t>((index | (s.color_select & 0x0C) << 4) & s.pel_mask);
  const size_t at = static_cast<size_t>(index) * 3;
  return 0xFF000000u | static_cast<uint32_t>(DacTo8Bits(s.dac[at])) << 16 |
         static_cast<uint32_t>(DacTo8Bits(s.dac[at + 1])) << 8 | DacTo8Bits(s.dac[at + 2]);
}

std::array<ScanLineSource, kScreenHeight> ScanLineSources(const DisplaySnapshot& s) {
  std::array<ScanLineSource, kScreenHeight> sources;
  const int max_scan = s.max_scan_line();
  int scan = s.preset_row_scan & 0x1F;
  int row = 0;
  for (ScanLineSource& source : sources) {
    source = {row, scan};
    if (scan == max_scan) {
      scan = 0;
      ++row;
    } else {
      scan = (scan + 1) & 0x1F;
    }
  }
  return sources;
}

void Rasterize(const DisplaySnapshot& s, Pixels& pixels) { Rasterize(s, pixels, ImageAreas{ImageArea{}}); }

void Rasterize(const DisplaySnapshot& s, Pixels& pixels, const ImageAreas& areas) {
  pixels.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  if (areas.empty()) return;
  std::array<uint32_t, 16> colours;
  for (int i = 0; i < 16; ++i) colours[static_cast<size_t>(i)] = TextColour(s, i);

  // Per attribute byte: the foreground and background colour numbers as shown this frame.
  const bool blink = s.blink_enabled();
  const bool blink_on = s.text_blink_on();
  std::array<uint8_t, 256> foreground, background;
  for (int attribute = 0; attribute < 256; ++attribute) {
    uint8_t fg = attribute & 0x0F;
    uint8_t bg = static_cast<uint8_t>(attribute >> 4);
    if (blink) {
      bg &= 0x07;
      if ((attribute & 0x80) && !blink_on) fg = bg;
    }
    foreground[static_cast<size_t>(attribute)] = fg;
    background[static_cast<size_t>(attribute)] = bg;
  }

  const bool cursor_shown = CursorShown(s);
  const int cursor_cell = s.cursor_location() & (kVideoMemoryCells - 1);
  const bool line_graphics = s.line_graphics();
  const auto sources = ScanLineSources(s);
  const uint8_t* memory = s.memory.data();
  const uint8_t* font = s.font.data();

  // What a row of cells needs on each of its scan lines, worked out once a row.
  struct CellDrawing {
    const uint8_t* glyph;
    uint64_t background;  // the colour in both halves
    uint64_t difference;  // foreground ^ background, in both halves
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
      const ScanLineSource source = sources[static_cast<size_t>(y)];
      if (source.row != prepared_row) {
        prepared_row = source.row;
        cursor_column = -1;
        const int first_cell = s.start_address + source.row * device::kTextColumns;
        for (int column = first_column; column < end_column; ++column) {
          const int cell = (first_cell + column) & (kVideoMemoryCells - 1);
          const uint8_t code = memory[cell * 2];
          const uint8_t attribute = memory[cell * 2 + 1];
          const uint32_t fg = colours[foreground[attribute]];
          const uint32_t bg = colours[background[attribute]];
          row_cells[static_cast<size_t>(column)] = {font + code * device::kGlyphSlotBytes, bg * 0x100000001ull,
                                                    (fg ^ bg) * 0x100000001ull,
                                                    line_graphics && code >= 0xC0 && code <= 0xDF ? 0xFFFFFFFFu : 0u};
          if (cell == cursor_cell) {
            // The cursor is 8 dots wide, in the cell's own foreground colour.
            cursor_column = column;
            cursor_difference = colours[attribute & 0x0F] ^ bg;
          }
        }
      }
      const bool cursor_line = cursor_shown && cursor_column >= 0 && source.scan >= s.cursor_start() &&
                               source.scan <= s.cursor_end();
      uint32_t* const line = pixels.data() + static_cast<size_t>(y) * kScreenWidth;
      uint32_t* out = line + first_column * kCellWidth;
      for (int column = first_column; column < end_column; ++column) {
        const CellDrawing& cell = row_cells[static_cast<size_t>(column)];
        const uint8_t bits = cell.glyph[source.scan];
        const auto& mask = kDotMasks.masks[bits];
        for (size_t pair = 0; pair < 4; ++pair) {
          const uint64_t two = cell.background ^ (cell.difference & mask[pair]);
          std::memcpy(out + 2 * pair, &two, sizeof two);
        }
        out[8] = static_cast<uint32_t>(cell.background) ^
                 (static_cast<uint32_t>(cell.difference) & cell.ninth_mask & (0u - (bits & 1u)));
        out += kCellWidth;
      }
      if (cursor_line) {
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

void ChangedAreas(const DisplaySnapshot& a, const DisplaySnapshot& b, ImageAreas& areas) {
  areas.clear();
  if (a.start_address != b.start_address || a.preset_row_scan != b.preset_row_scan ||
      a.attribute_mode != b.attribute_mode || a.color_select != b.color_select || a.pel_mask != b.pel_mask ||
      a.crtc != b.crtc || a.palette != b.palette || a.dac != b.dac ||
      std::memcmp(a.font.data(), b.font.data(), a.font.size()) != 0) {
    areas.push_back({});
    return;
  }
  const bool text_blinked = b.blink_enabled() && a.text_blink_on() != b.text_blink_on();
  const bool cursor_blinked = !b.cursor_off() && b.cursor_start() <= b.cursor_end() &&
                              a.cursor_blink_on() != b.cursor_blink_on();
  const int cursor_cell = b.cursor_location() & (kVideoMemoryCells - 1);
  const auto sources = ScanLineSources(b);
  for (int y = 0; y < kScreenHeight;) {
    const int row = sources[static_cast<size_t>(y)].row;
    int end_line = y;
    while (end_line < kScreenHeight && sources[static_cast<size_t>(end_line)].row == row) ++end_line;
    const int first_cell = b.start_address + row * device::kTextColumns;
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
    const int row_start = first_cell & (kVideoMemoryCells - 1);
    const bool cursor_row = cursor_blinked && cursor_cell >= row_start && cursor_cell < row_start + device::kTextColumns;
    if (!text_blinked && !cursor_row && row_start + device::kTextColumns <= kVideoMemoryCells &&
        std::memcmp(a.memory.data() + row_start * 2, b.memory.data() + row_start * 2, device::kTextColumns * 2) == 0) {
      y = end_line;
      continue;
    }
    for (int column = 0; column < device::kTextColumns; ++column) {
      const int cell = (first_cell + column) & (kVideoMemoryCells - 1);
      const size_t at = static_cast<size_t>(cell) * 2;
      if (a.memory[at] == b.memory[at] && a.memory[at + 1] == b.memory[at + 1] &&
          !(text_blinked && (b.memory[at + 1] & 0x80)) && !(cursor_blinked && cell == cursor_cell))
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

bool DrawsTheSame(const DisplaySnapshot& a, const DisplaySnapshot& b) {
  ImageAreas areas;
  ChangedAreas(a, b, areas);
  return areas.empty();
}

}  // namespace host
