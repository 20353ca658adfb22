// Just enough of a terminal to replay what the terminal front end writes: cursor moves
// (CUP, CHA, VPA, CUF, CUB, CUD, CUU, CR, LF, BS, RI), delete and insert characters,
// erase display, 24-bit SGR colours and blink, cursor visibility and shape, no autowrap,
// UTF-8 or raw code page 437 glyphs. Strict, anything else fails the test; else other
// sequences (modes, queries, keyboard protocols) are passed over.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "host/terminal/frame.h"

namespace testing_support {

struct MiniTerminal {
  static constexpr int kWidth = 100, kHeight = 30;
  bool cp437 = false;
  bool strict = true;
  std::array<host::TerminalCell, kWidth * kHeight> cells = {};
  int row = 0, column = 0;
  host::TerminalCell pen;
  bool cursor_visible = true;
  int cursor_shape = 0;

  host::TerminalCell& at(int r, int c) { return cells[static_cast<size_t>(r * kWidth + c)]; }
  void Feed(const std::string& bytes);
  // The glyphs of a row as code page 437 bytes.
  std::string RowText(int r);

 private:
  void Sgr(const std::vector<int>& parameters);
  // One control sequence from bytes[i] (an ESC); returns where the next byte is.
  size_t Sequence(const std::string& bytes, size_t i);
  void Fail(const std::string& what);
};

}  // namespace testing_support
