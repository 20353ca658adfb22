#include "host/terminal/frame.h"

#include <algorithm>

namespace host {

namespace {
constexpr int kBandLines = device::kScanLines / device::kTextRows;  // 16
}  // namespace

int TerminalRowSource(const device::DisplayModel& display, int terminal_row) {
  return display.scan_lines()[static_cast<size_t>(terminal_row * kBandLines + kBandLines / 2)].row;
}

void BuildTerminalFrame(const device::DisplayModel& display, TerminalFrame& frame) {
  const device::Cursor& cursor = display.cursor();
  frame.cursor_shown = false;
  for (int row = 0; row < device::kTextRows; ++row) {
    const int source = TerminalRowSource(display, row);
    for (int column = 0; column < device::kTextColumns; ++column) {
      const device::CellLook look = display.Cell(source, column);
      TerminalCell& cell = frame.at(row, column);
      cell.code = look.code;
      cell.foreground = look.foreground;
      cell.background = look.background;
      cell.blink = look.blinking;  // the terminal blinks it itself
    }
    const int cursor_column = display.CursorColumn(source);
    if (cursor.shown && !frame.cursor_shown && cursor_column >= 0) {
      // The terminal's own cursor blinks; its shape is a block when the VGA's covers half
      // the cell or more, else an underline.
      frame.cursor_shown = true;
      const int height = display.cell_height();
      const int lines = std::min(cursor.last_line, height - 1) - cursor.first_line + 1;
      frame.cursor_block = lines * 2 >= height;
      frame.cursor_row = row;
      frame.cursor_column = cursor_column;
    }
  }
}

void LeaveOutRow(TerminalFrame& frame, int row) {
  const auto at = [&](int r) { return frame.cells.begin() + r * device::kTextColumns; };
  std::copy(at(row + 1), frame.cells.end(), at(row));
  if (frame.cursor_row == row) frame.cursor_shown = false;
  else if (frame.cursor_row > row) --frame.cursor_row;
}

}  // namespace host
