// What a terminal can show of the display: 80 x 25 cells of a glyph, two colours and
// blink, and the cursor. A terminal has no scan lines, so the display's 400 lines are
// cut into 25 bands of 16 and each band shows the row of cells at its middle line: a
// sub-row scroll shows whole rows at the nearest row offset, a squashed screen its rows
// as they fall on the bands, an expanded one its rows repeated.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/display_model.h"

namespace host {

struct TerminalCell {
  uint8_t code = 0x20;  // code page 437
  uint32_t foreground = 0;  // 0xFFRRGGBB from the DAC
  uint32_t background = 0;
  bool blink = false;
  bool operator==(const TerminalCell&) const = default;
};

struct TerminalFrame {
  std::array<TerminalCell, device::kTextColumns * device::kTextRows> cells = {};
  bool cursor_shown = false;
  bool cursor_block = false;  // covers half the row or more; else an underline
  int cursor_row = 0;
  int cursor_column = 0;
  TerminalCell& at(int row, int column) { return cells[static_cast<size_t>(row * device::kTextColumns + column)]; }
  const TerminalCell& at(int row, int column) const {
    return cells[static_cast<size_t>(row * device::kTextColumns + column)];
  }
};

// The row of cells (counted from the start address) terminal row 0-24 shows.
int TerminalRowSource(const device::DisplayModel& display, int terminal_row);

void BuildTerminalFrame(const device::DisplayModel& display, TerminalFrame& frame);

// For a terminal one row short: the rows below row move up one, so that the frame's first
// 24 rows are what it shows (the cursor with them; on row, it is not shown).
void LeaveOutRow(TerminalFrame& frame, int row);

}  // namespace host
