// The closing collapse: the screen's halves close in on the middle row by row, at full
// speed, then the middle row is wiped from both ends with short BIOS waits.
#include <cstddef>

#include "device/display.h"
#include "effects/screen_effects.h"
#include "effects/transitions.h"

namespace effects {

namespace {

constexpr uint16_t kBlankCell = 0x0700;  // character 0, light grey on black: not a space
constexpr int kColumns = 80;

// Cell index = row * 80 + column from the start of video memory; row 25 is the 80 cells
// after the visible page.
uint16_t ReadCell(int row, int column) {
  const device::VideoRam& memory = device::VideoMemory();
  const size_t at = static_cast<size_t>(row * kColumns + column) * 2;
  return static_cast<uint16_t>(memory[at] | memory[at + 1] << 8);
}

void WriteCellAt(int index, uint16_t value) {
  device::VideoRam& memory = device::VideoMemory();
  const size_t at = static_cast<size_t>(index) * 2;
  memory[at] = static_cast<uint8_t>(value);
  memory[at + 1] = static_cast<uint8_t>(value >> 8);
}

void WriteCell(int row, int column, uint16_t value) { WriteCellAt(row * kColumns + column, value); }

// Moves row from onto row to, cell by cell, blanking each source cell after its copy.
void MoveRow(int from, int to) {
  for (int column = 0; column < kColumns; ++column) {
    WriteCell(to, column, ReadCell(from, column));
    WriteCell(from, column, kBlankCell);
  }
}

}  // namespace

void CollapseScreen() {
  for (int pass = 0; pass < 12; ++pass) {
    for (int n = 12; n >= 0; --n) {
      MoveRow(n, n + 1);
      MoveRow(25 - n, 24 - n);
    }
  }
  WaitMilliseconds(100);
  constexpr int kMiddleRowStart = 12 * kColumns;
  for (int i = 0; i < 40; ++i) {
    WriteCellAt(kMiddleRowStart + i, kBlankCell);
    WriteCellAt(kMiddleRowStart + 79 - i, kBlankCell);
    WaitMilliseconds(10);
  }
}

}  // namespace effects
