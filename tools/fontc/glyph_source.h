// Glyph art sources: the text files a person edits to draw the 8x16 character sets.
//
//   ; a comment line
//   glyph 41h capital letter A
//   ........
//   ...##...          16 rows of 8 pixels: '#' lit, '.' dark, top row first
//   ...
//
// Blank lines and comments may stand between glyphs, not inside one.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fontc {

constexpr int kGlyphRows = 16;
constexpr int kGlyphColumns = 8;
constexpr int kGlyphCount = 256;

struct Glyph {
  int code = 0;
  std::string name;
  std::array<uint8_t, kGlyphRows> rows = {};  // bit 7 the leftmost pixel
  int line = 0;                                // line of the glyph's header
};

struct GlyphSource {
  std::string file;
  std::vector<Glyph> glyphs;  // in source order, each code at most once
};

// Parses one source. On failure returns false and sets error to "file:line:column: message".
bool ParseGlyphSource(const std::string& file, const std::string& text, GlyphSource& source, std::string& error);

bool ReadFile(const std::string& path, std::string& text);

}  // namespace fontc
