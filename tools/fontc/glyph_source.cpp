/*
 * Turns glyph art text into bit rows, one line at a time, and stops at the first mistake with its
 * place in the file. The parser is either between glyphs, where it expects a header, or inside
 * one, where it expects pixel rows until the sixteenth has been read. A header opens a glyph at
 * the end of the list and the rows that follow fill that last entry. Glyphs read before a mistake
 * stay in the source, so its contents count only when parsing succeeds.
 */
#include "tools/fontc/glyph_source.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fontc {

namespace {

std::string Where(const std::string& file, int line, int column) {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

std::string Hex(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", code);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "glyph XXh name": returns false with the column of the first thing that is wrong.
bool ParseHeader(const std::string& line, int& code, int& code_column, std::string& name, int& bad_column) {
  const std::string keyword = "glyph ";
  if (line.compare(0, keyword.size(), keyword) != 0) {
    bad_column = 1;
    return false;
  }
  const size_t at = line.find_first_not_of(' ', keyword.size());
  // The length is tested before the two digits and the h are read, which keeps those reads inside
  // the line. Any mistake in the code is reported at its first character: "glyph 4xh A" gives
  // column 7.
  if (at == std::string::npos || at + 3 > line.size() || HexDigit(line[at]) < 0 || HexDigit(line[at + 1]) < 0 ||
      (line[at + 2] != 'h' && line[at + 2] != 'H')) {
    bad_column = static_cast<int>((at == std::string::npos ? line.size() : at) + 1);
    return false;
  }
  if (at + 3 < line.size() && line[at + 3] != ' ' && line[at + 3] != '\t') {
    bad_column = static_cast<int>(at + 4);
    return false;
  }
  // A name is required. For "glyph 41h" the column reported is 10, just past the end of the line.
  const size_t name_at = line.find_first_not_of(" \t", at + 3);
  if (name_at == std::string::npos) {
    bad_column = static_cast<int>(line.size() + 1);
    return false;
  }
  // Two hex digits give 0 to 255, so the code can index a table of kGlyphCount entries without a
  // range check; 41h gives 4 * 16 + 1 = 65.
  code = HexDigit(line[at]) * 16 + HexDigit(line[at + 1]);
  code_column = static_cast<int>(at + 1);
  name = line.substr(name_at);
  return true;
}

bool IsRow(const std::string& line) { return line.find_first_not_of("#.") == std::string::npos; }

}  // namespace

bool ParseGlyphSource(const std::string& file, const std::string& text, GlyphSource& source, std::string& error) {
  source.file = file;
  source.glyphs.clear();
  // Header line by code. Lines count from 1, so 0 means not drawn yet.
  std::vector<int> defined_at(kGlyphCount, 0);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool reading = false;     // between a header and the glyph's last row
  bool just_ended = false;  // the line before was a glyph's last row
  int rows_read = 0;
  // Both helpers need at least one glyph in the list; they are called only while one is being read
  // or just after it ended.
  auto current = [&]() -> Glyph& { return source.glyphs.back(); };
  auto glyph_label = [&]() { return "glyph " + Hex(current().code) + " (line " + std::to_string(current().line) + ")"; };

  while (std::getline(in, line)) {
    ++number;
    // Files with CR LF line ends parse the same, and trailing blanks never count towards a row's
    // width.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t end = line.find_last_not_of(" \t");
    line.erase(end == std::string::npos ? 0 : end + 1);
    const bool ended_before = just_ended;
    just_ended = false;

    // Tested before blank lines and comments are skipped, so that one inside a glyph is an error
    // and not a gap.
    if (reading && (line.empty() || line[0] == ';' || line.compare(0, 6, "glyph ") == 0)) {
      error = Where(file, number, 1) + glyph_label() + " has " + std::to_string(rows_read) + " rows; a glyph has " +
              std::to_string(kGlyphRows);
      return false;
    }
    if (line.empty() || line[0] == ';') continue;

    if (reading) {
      // Wrong characters are looked for before the width, so a mistyped pixel is reported at its
      // own column even in a row of the wrong length.
      for (size_t column = 0; column < line.size() && column < kGlyphColumns; ++column) {
        if (line[column] != '#' && line[column] != '.') {
          error = Where(file, number, static_cast<int>(column + 1)) + "'" + line.substr(column, 1) +
                  "' is not a pixel; rows are made of '#' (lit) and '.' (dark)";
          return false;
        }
      }
      if (line.size() != kGlyphColumns) {
        // The column is the first missing or surplus pixel: 7 for a row of six, 9 for a row of
        // ten.
        error = Where(file, number, static_cast<int>(std::min(line.size(), size_t{kGlyphColumns}) + 1)) + "row " +
                std::to_string(rows_read) + " of glyph " + Hex(current().code) + " is " + std::to_string(line.size()) +
                " pixels wide; a row has " + std::to_string(kGlyphColumns);
        return false;
      }
      // The leftmost pixel goes to bit 7: "...##..." becomes 10h | 08h = 18h.
      uint8_t bits = 0;
      for (int column = 0; column < kGlyphColumns; ++column)
        if (line[static_cast<size_t>(column)] == '#') bits |= static_cast<uint8_t>(0x80 >> column);
      current().rows[static_cast<size_t>(rows_read++)] = bits;
      reading = rows_read < kGlyphRows;
      just_ended = !reading;
      continue;
    }

    int code = 0, code_column = 0, bad_column = 0;
    std::string name;
    if (!ParseHeader(line, code, code_column, name, bad_column)) {
      // A pixel row right after a finished glyph is a seventeenth row, which says more than a
      // missing header would.
      error = Where(file, number, bad_column) +
              (ended_before && IsRow(line) ? glyph_label() + " has more than " + std::to_string(kGlyphRows) + " rows"
                                           : "expected a glyph header \"glyph XXh name\"");
      return false;
    }
    if (defined_at[static_cast<size_t>(code)] != 0) {
      error = Where(file, number, code_column) + "glyph " + Hex(code) + " is already drawn at line " +
              std::to_string(defined_at[static_cast<size_t>(code)]);
      return false;
    }
    defined_at[static_cast<size_t>(code)] = number;
    source.glyphs.push_back(Glyph{code, name, {}, number});
    reading = true;
    rows_read = 0;
  }
  // The last glyph has no following line to reveal that it is short, so the end of the file is
  // checked here, and the error points at its header.
  if (reading) {
    error = Where(file, current().line, 1) + "glyph " + Hex(current().code) + " has " + std::to_string(rows_read) +
            " rows when the file ends; a glyph has " + std::to_string(kGlyphRows);
    return false;
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

}  // namespace fontc
