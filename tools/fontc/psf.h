// PC Screen Font files (the Linux console's fonts), PSF1 and PSF2, plain or gzip-compressed.
//
//   PSF1: 36 04, mode (01h: 512 glyphs, 02h/04h: a Unicode table follows), bytes a glyph
//         (the height; always 8 dots wide); glyphs; table of 16-bit little-endian entries,
//         FFFFh ending a glyph's list and FFFEh starting its sequences.
//   PSF2: 72 B5 4A 86, then 32-bit little-endian version, header size, flags (1: Unicode
//         table), glyph count, bytes a glyph, height, width; glyphs from the header size on;
//         table of UTF-8, FFh ending a glyph's list and FEh starting its sequences.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace fontc {

struct PsfFont {
  int glyph_count = 0;
  int width = 0;
  int height = 0;
  int bytes_per_glyph = 0;
  std::vector<uint8_t> glyphs;             // glyph_count x bytes_per_glyph, glyph 0 first
  std::vector<std::vector<char32_t>> map;  // the characters each glyph stands for; empty without a table
};

// Reads a whole file, inflating it when it is gzip-compressed. Refuses files over max_bytes.
bool ReadPossiblyCompressed(const std::string& path, std::vector<uint8_t>& bytes, std::string& error,
                            size_t max_bytes = 1 << 20);

// Parses a PSF1 or PSF2 file. The error says what is wrong, without the file name.
bool ParsePsf(const std::vector<uint8_t>& bytes, PsfFont& font, std::string& error);

}  // namespace fontc
