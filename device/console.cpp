#include "device/console.h"

#include "device/bios.h"
#include "device/bios_data.h"
#include "device/machine.h"
#include "device/runtime.h"

namespace device {

uint8_t TextAttribute = 0x07;
ConsoleState console;

namespace {

InterruptHandler saved_break_vector = nullptr;

void CtrlBreakInterrupt() { console.break_flag = true; }

void RestoreBreakVector() { SetVector(0x1B, saved_break_vector); }

struct Cursor {
  int column;
  int row;
};

Cursor ReadCursor() {
  uint8_t row = 0, column = 0;
  bios::GetCursorPosition(0, row, column);
  return {column, row};
}

void SetHardwareCursor(Cursor c) {
  bios::SetCursorPosition(0, static_cast<uint8_t>(c.row), static_cast<uint8_t>(c.column));
}

uint8_t* Cell(int column, int row) {
  return &pc.vga.memory[static_cast<size_t>((row * console.screen_columns + column) * 2)];
}

void BlankRow(int row, int left, int right) {
  for (int column = left; column <= right; ++column) {
    uint8_t* cell = Cell(column, row);
    cell[0] = ' ';
    cell[1] = TextAttribute;
  }
}

// Moves rows from..bottom of the window up by one; the bottom row becomes blanks.
void ScrollUp(int from_row) {
  const ConsoleState& w = console;
  for (int row = from_row; row < w.window_bottom; ++row)
    for (int column = w.window_left; column <= w.window_right; ++column) {
      uint8_t* to = Cell(column, row);
      const uint8_t* from = Cell(column, row + 1);
      to[0] = from[0];
      to[1] = from[1];
    }
  BlankRow(w.window_bottom, w.window_left, w.window_right);
}

void LineFeed(Cursor& c) {
  if (c.row >= console.window_bottom) ScrollUp(console.window_top);
  else ++c.row;
}

// The writing rules for one character.
void Put(Cursor& c, uint8_t character) {
  switch (character) {
    case 13:
      c.column = console.window_left;
      return;
    case 10:
      LineFeed(c);
      return;
    case 8:
      if (c.column > console.window_left) --c.column;
      return;
    case 7:
      bios::TeletypeOutput(7);
      return;
    default: {
      uint8_t* cell = Cell(c.column, c.row);
      cell[0] = character;
      cell[1] = TextAttribute;
      if (++c.column > console.window_right) {
        c.column = console.window_left;
        LineFeed(c);
      }
      return;
    }
  }
}

void BreakCheck() {
  if (!console.break_flag) return;
  console.break_flag = false;
  while (bios::PeekKey()) bios::ReadKey();
  Cursor c = ReadCursor();
  for (uint8_t ch : {uint8_t{'^'}, uint8_t{'C'}, uint8_t{13}, uint8_t{10}}) Put(c, ch);
  SetHardwareCursor(c);
  Halt(255);
}

}  // namespace

void InitConsole() {
  const uint8_t mode = BiosByte(bda::kVideoMode);
  if (mode > 3 && mode != 7) bios::SetVideoMode(3);
  console = ConsoleState{};
  console.screen_columns = static_cast<uint8_t>(BiosWord(bda::kScreenColumns));
  console.screen_rows = static_cast<uint8_t>(BiosByte(bda::kScreenRowsMinus1) + 1);
  console.window_right = static_cast<uint8_t>(console.screen_columns - 1);
  console.window_bottom = static_cast<uint8_t>(console.screen_rows - 1);
  const Cursor c = ReadCursor();
  TextAttribute = Cell(c.column, c.row)[1] & 0x7F;
  saved_break_vector = GetVector(0x1B);
  SetVector(0x1B, CtrlBreakInterrupt);
  AddExitStep(RestoreBreakVector);
}

void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  if (left > right || top > bottom || left == 0 || top == 0) return;
  if (right > console.screen_columns || bottom > console.screen_rows) return;
  console.window_left = static_cast<uint8_t>(left - 1);
  console.window_top = static_cast<uint8_t>(top - 1);
  console.window_right = static_cast<uint8_t>(right - 1);
  console.window_bottom = static_cast<uint8_t>(bottom - 1);
  MoveCursor(1, 1);
}

void MoveCursor(uint8_t column, uint8_t row) {
  // Byte arithmetic as the hardware window registers have it: column 0 passes 255.
  const int x = static_cast<uint8_t>(column - 1) + console.window_left;
  const int y = static_cast<uint8_t>(row - 1) + console.window_top;
  if (x > 255 || x > console.window_right || y > 255 || y > console.window_bottom) return;
  SetHardwareCursor({x, y});
}

void ClearWindow() {
  for (int row = console.window_top; row <= console.window_bottom; ++row)
    BlankRow(row, console.window_left, console.window_right);
  SetHardwareCursor({console.window_left, console.window_top});
}

void DeleteLine() {
  ScrollUp(ReadCursor().row);
}

void SetTextColor(uint8_t color) {
  if (color < 16) TextAttribute = static_cast<uint8_t>((TextAttribute & 0x70) | color);
  else TextAttribute = static_cast<uint8_t>((TextAttribute & 0x70) | (color & 0x0F) | 0x80);
}

void SetTextBackground(uint8_t color) {
  TextAttribute = static_cast<uint8_t>((TextAttribute & 0x8F) | ((color & 7) << 4));
}

void WriteChar(uint8_t character) {
  if (PendingIOResult() != 0) return;
  Cursor c = ReadCursor();
  Put(c, character);
  SetHardwareCursor(c);
  BreakCheck();
}

void WriteText(const uint8_t* text) {
  if (PendingIOResult() != 0) return;
  Cursor c = ReadCursor();
  for (int i = 1; i <= text[0]; ++i) Put(c, text[i]);
  SetHardwareCursor(c);
  BreakCheck();
}

void Echo(const uint8_t* characters, int count) {
  Cursor c = ReadCursor();
  for (int i = 0; i < count; ++i) Put(c, characters[i]);
  SetHardwareCursor(c);
}

uint8_t ReadKey() {
  uint8_t character = 0;
  if (console.pending_scan_code != 0) {
    character = console.pending_scan_code;
    console.pending_scan_code = 0;
  } else {
    const uint16_t key = bios::ReadKey();
    character = static_cast<uint8_t>(key);
    if (character == 0) {
      console.pending_scan_code = static_cast<uint8_t>(key >> 8);
      if (console.pending_scan_code == 0) character = 3;  // the Ctrl-Break entry
    }
  }
  BreakCheck();
  return character;
}

bool KeyPressed() { return console.pending_scan_code != 0 || bios::PeekKey(); }

void Delay(uint16_t ms) {
  if (ms > 0) AdvanceBy(TicksFromMilliseconds(ms));
}

uint8_t CursorColumn() { return static_cast<uint8_t>(ReadCursor().column - console.window_left + 1); }
uint8_t CursorRow() { return static_cast<uint8_t>(ReadCursor().row - console.window_top + 1); }

}  // namespace device
