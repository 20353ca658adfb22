/*
 * Draws a roster line as character and attribute pairs, taking each colour from the column once
 * the line's first space is reached.
 */
#include "roster/roster_render.h"

#include "device/display.h"

namespace roster {

namespace {
uint8_t ColumnAttribute(int column) {
  if (column == 4) return 15;
  if (column == 5) return 7;
  return 8;
}
}  // namespace

void RenderRosterLine(int16_t row, const RosterLine& line) {
  device::VideoRam& memory = device::VideoMemory();
  const size_t row_start = static_cast<size_t>(row - 1) * device::kRowBytes;
  const int length = line.length <= 80 ? line.length : 80;
  // 0 also means that no space has been met: ColumnAttribute never returns 0, so colouring stays
  // on once begun.
  uint8_t attribute = 0;
  for (int column = 1; column <= length; ++column) {
    const uint8_t character = line.chars[static_cast<size_t>(column - 1)];
    // Until the first space the text stays black on black.
    if (attribute != 0 || character == ' ') attribute = ColumnAttribute(column);
    memory[row_start + static_cast<size_t>(column - 1) * 2] = character;
    memory[row_start + static_cast<size_t>(column - 1) * 2 + 1] = attribute;
  }
  // Padding repeats the last attribute: 8 after a 76-character indented line, 0 after an empty
  // one.
  for (int column = length + 1; column <= 80; ++column) {
    memory[row_start + static_cast<size_t>(column - 1) * 2] = ' ';
    memory[row_start + static_cast<size_t>(column - 1) * 2 + 1] = attribute;
  }
}

}  // namespace roster
