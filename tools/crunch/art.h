// An editable screen picture: a character layer, a foreground and a background layer,
// and the rules the picture must keep. Text format (UTF-8), in this order:
//
//   # comment lines and blank lines are allowed in the header
//   image MenuImage                 name of the generated array
//   length 716                      exact length of the crunched bytes
//   offset 0                        destination byte offset in video memory (row 1)
//   rows 1 3-19 22 23 25            screen rows the picture writes; all others are left alone
//   columns 21-61                   (optional) no cell outside these columns is written
//   leave 13-21 71-79               rows, columns the picture must not write
//   blank 12-19 19-62 [attr 0F]     rows, columns written with blanks (in that attribute)
//   blank-or-leave 13-21 2-10       rows, columns holding blanks or left alone
//   text 1 28 "K N I G H T S"       a text that must stand at row, column
//   max-padding 8                   (optional) ignored codes allowed to reach the length
//   [text]                          25 rows of characters, code page 437 glyphs as Unicode
//   [fg]                            25 rows of foregrounds: 0-9 A-F, ? any colour,
//                                   - or blank: the cell is not written
//   [bg]                            25 rows of backgrounds: 0-7, 8-F the same with blink,
//                                   ? any; blank or missing means 0
//
// A row ends where its line ends; a layer may stop before row 25. Whether a cell is
// written is decided by the foreground layer alone. The written cells of a row form one
// unbroken stretch starting at the destination column, because each line of a crunched
// picture starts there.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace crunch {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kAny = -1;  // a layer's "?": any value does

struct Cell {
  bool written = false;
  uint8_t character = 0x20;
  int foreground = kAny;  // 0-15 or kAny
  int background = kAny;  // 0-15 (8-15 with blink) or kAny
};

struct Region {
  int first_row = 1, last_row = 1, first_column = 1, last_column = 1;  // 1-based, inclusive
};

struct BlankRule {
  Region region;
  int attribute = kAny;  // required attribute of the blanks, or kAny
  bool or_leave = false;  // "blank-or-leave": the cells may also be left alone
  int line = 0;
};

struct TextRule {
  int row = 0, column = 0;
  std::string text;  // as written, UTF-8
  std::vector<uint8_t> codes;  // code page 437
  int line = 0;
};

struct Art {
  std::string file;
  std::string name;
  int length = -1;
  int offset = -1;
  int max_padding = 8;
  std::array<bool, kRows + 1> rows{};  // rows[r]: row r (1-based) is written
  bool rows_given = false;
  int rows_line = 0;  // file line of the "rows" header
  Region columns{1, kRows, 1, kColumns};
  std::vector<Region> leave;
  std::vector<int> leave_lines;
  std::vector<BlankRule> blanks;
  std::vector<TextRule> texts;
  std::array<std::array<Cell, kColumns>, kRows> cells{};
  std::array<int, kRows> text_line{};  // file line of each row in the character layer (0: none)
  std::array<int, kRows> fg_line{};

  int StartRow() const { return offset / 160 + 1; }
  int StartColumn() const { return offset % 160 / 2 + 1; }
  const Cell& At(int row, int column) const { return cells[row - 1][column - 1]; }
};

// Reads an art source. On failure returns false with a message "file:line: ...".
bool ParseArt(const std::string& text, const std::string& file, Art& art, std::string& error);

// Messages "file:line: row R, column C: ..." for every rule the picture breaks.
std::vector<std::string> CheckArt(const Art& art);

// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& contents);

}  // namespace crunch
