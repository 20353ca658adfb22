#include "host/terminal_frame.h"

#include "host/rasterizer.h"

#include <algorithm>

namespace host {

namespace {
constexpr int kBandLines = kScreenHeight / device::kTextRows;  // 16
constexpr int kVideoMemoryCells = device::kVideoMemoryBytes / 2;
}  // namespace

int TerminalRowSource(const device::DisplaySnapshot& s, int terminal_row) {
  return ScanLineSources(s)[static_cast<size_t>(terminal_row * kBandLines + kBandLines / 2)].row;
}

void BuildTerminalFrame(const device::DisplaySnapshot& s, TerminalFrame& frame) {
  std::array<uint32_t, 16> colours;
  for (int i = 0; i < 16; ++i) colours[static_cast<size_t>(i)] = TextColour(s, i);
  const bool blink = s.blink_enabled();
  const auto sources = ScanLineSources(s);
  const bool cursor_possible =
      !s.cursor_off() && s.cursor_start() <= s.cursor_end() && s.cursor_start() <= s.max_scan_line();
  const int cursor_cell = s.cursor_location() % kVideoMemoryCells;
  frame.cursor_shown = false;
  for (int row = 0; row < device::kTextRows; ++row) {
    const int source = sources[static_cast<size_t>(row * kBandLines + kBandLines / 2)].row;
    for (int column = 0; column < device::kTextColumns; ++column) {
      const size_t offset = CellOffset(s.start_address, source, column);
      const uint8_t attribute = s.memory[offset + 1];
      TerminalCell& cell = frame.at(row, column);
      cell.code = s.memory[offset];
      cell.foreground = colours[attribute & 0x0F];
      cell.background = colours[(attribute >> 4) & (blink ? 0x07 : 0x0F)];
      cell.blink = blink && (attribute & 0x80);
      if (cursor_possible && !frame.cursor_shown && static_cast<int>(offset / 2) == cursor_cell) {
        frame.cursor_shown = true;
        const int shown_end = std::min<int>(s.cursor_end(), s.max_scan_line());
        frame.cursor_block = (shown_end - s.cursor_start() + 1) * 2 >= s.max_scan_line() + 1;
        frame.cursor_row = row;
        frame.cursor_column = column;
      }
    }
  }
}

}  // namespace host
