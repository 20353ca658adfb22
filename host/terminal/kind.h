// What a terminal of a TERM name can show, before any query: terminals that cannot place
// the cursor are refused; the Linux console and the VT family get what they have.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/painter.h"

namespace host {

struct TerminalAbilities {
  bool places_cursor = true;   // false: the screen cannot be drawn at all
  ColourDepth most_colours = ColourDepth::kTrueColour;
  bool queries = true;         // takes the start's queries (keyboard protocol, colours)
  bool synchronized = true;    // synchronized output (mode 2026)
  bool cursor_shape = true;    // DECSCUSR
  bool console_font = false;   // the Linux console: glyphs as its font has them
};

TerminalAbilities AbilitiesOf(const char* term);

// The glyph each code page 437 code is shown as, given the characters a font has: the
// code itself where the font has its character; else for the line drawing and blocks the
// nearest the font has (a double line as a single one, then ASCII: - | +, shades as #).
std::array<uint8_t, 256> GlyphsForFont(const std::vector<char32_t>& font_characters);

}  // namespace host
