// Drawing a picture over a marked screen, and reading back what it wrote.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pictures_test {

struct Cell {
  uint8_t character = 0;
  uint8_t attribute = 0;
  bool written = false;  // changed from the marker in at least one of two drawings
};

// The 80x25 screen after a drawing, 1-based: screen.At(row, column).
struct Screen {
  std::array<Cell, 80 * 25> cells{};
  const Cell& At(int row, int column) const { return cells[static_cast<size_t>((row - 1) * 80 + column - 1)]; }
  // Code page 437 bytes of a row's cells from column on.
  std::string Text(int row, int column, int length) const;
  bool RowWritten(int row) const;
};

// Draws the image twice, over two different marker fillings of the whole video memory,
// after powering the machine on.
Screen Draw(const uint8_t* image, uint16_t destination, uint16_t length);

// Code page 437 bytes of a UTF-8 text (ε becomes EEh, φ EDh, · FAh).
std::string Cp437(const std::string& utf8);

// The codes of a crunched stream: counts new-line codes, and whether a run is cut short.
struct StreamShape {
  int new_lines = 0;
  bool cut_run = false;
  int video_bytes_past_page = 0;  // cells that would land past the visible page
};
StreamShape Shape(const uint8_t* image, uint16_t length, uint16_t destination);

}  // namespace pictures_test
