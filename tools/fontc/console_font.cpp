/*
 * Accepts a parsed PSF font as the base character set only after its geometry, glyph count and
 * character table agree with code page 437, then copies its glyphs out. The caller's array stays
 * untouched on failure. The checksum covers the copied glyph bytes, not the font file's header or
 * table.
 */
#include "tools/fontc/console_font.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "device/cp437.h"

namespace fontc {

namespace {

std::string CodePoint(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

bool Cp437SetFromPsf(const PsfFont& psf, Font& font, std::string& error) {
  if (psf.width != kGlyphColumns || psf.height != kGlyphRows) {
    error = "its glyphs are " + std::to_string(psf.width) + "x" + std::to_string(psf.height) + ", not 8x16";
    return false;
  }
  if (psf.glyph_count < kGlyphCount) {
    error = "it has " + std::to_string(psf.glyph_count) + " glyphs, fewer than 256";
    return false;
  }
  // An empty map means the font carries no table, so only the geometry and count decide.
  if (!psf.map.empty()) {
    for (int code = 1; code < kGlyphCount; ++code) {
      const char32_t wanted = device::kCp437ToUnicode[static_cast<size_t>(code)];
      // A glyph may stand for several characters; it passes if the wanted one is among them.
      const auto& characters = psf.map[static_cast<size_t>(code)];
      if (std::find(characters.begin(), characters.end(), wanted) != characters.end()) continue;
      char label[8];
      std::snprintf(label, sizeof label, "%02Xh", code);
      error = "its glyphs are not in code page 437 order: glyph ";
      error += label;
      error += " stands for";
      if (characters.empty()) error += " nothing";
      for (char32_t c : characters) error.append(" ").append(CodePoint(c));
      error.append(", not ").append(CodePoint(wanted));
      return false;
    }
  }
  // At 16 bytes a glyph this takes 256 * 16 = 4096 bytes, leaving out glyphs 256 and up.
  std::copy_n(psf.glyphs.begin(), font.size(), font.begin());
  return true;
}

uint32_t FontCrc32(const Font& font) {
  return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), font.data(), static_cast<uInt>(font.size())));
}

}  // namespace fontc
