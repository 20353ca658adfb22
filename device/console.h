// The text console: a window on the 80x25 text screen, a cursor that moves inside it,
// the current colour byte, writes that wrap and scroll inside the window, a line editor,
// single-key reading, a millisecond delay and the break check. Characters go straight
// into video memory (the first text page); keys come from the BIOS keyboard service.
#pragma once
#include <array>
#include <cstdint>

#include "device/short_string.h"

namespace device {

// The console's current colour: bits 0-3 foreground, 4-6 background, 7 blink.
// Every write, clear and scroll uses it; other parts may assign it directly.
extern uint8_t TextAttribute;

struct ConsoleState {
  uint8_t screen_columns = 80;
  uint8_t screen_rows = 25;
  // Window, 0-based screen coordinates, inclusive.
  uint8_t window_left = 0, window_top = 0, window_right = 79, window_bottom = 24;
  uint8_t pending_scan_code = 0;  // second half of an extended key
  bool break_flag = false;        // set by the Ctrl-Break interrupt (1Bh)
  // Line editor input buffer: at most 126 typed characters, then CR LF. Survives between lines.
  std::array<uint8_t, 128> input_buffer = {};
  uint8_t recall_limit = 0;  // furthest position typed text reached since the previous line ended
};

extern ConsoleState console;

constexpr int kMaxTypedCharacters = 126;

void InitConsole();

void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void MoveCursor(uint8_t column, uint8_t row);
void ClearWindow();
void DeleteLine();
void SetTextColor(uint8_t color);
void SetTextBackground(uint8_t color);
void WriteChar(uint8_t character);
void WriteText(const uint8_t* text);  // length-prefixed
template <size_t N>
void WriteText(const ShortString<N>& text) {
  WriteText(text.bytes());
}
// Line editor for one line; stores its first max_length characters in text (length-prefixed).
void ReadLine(uint8_t* text, uint8_t max_length);
template <size_t N>
void ReadLine(ShortString<N>& text) {
  ReadLine(text.bytes(), static_cast<uint8_t>(N));
}
uint8_t ReadKey();
bool KeyPressed();
void Delay(uint16_t ms);

// Cursor position, 1-based and relative to the window (WhereX / WhereY).
uint8_t CursorColumn();
uint8_t CursorRow();

}  // namespace device
