// The two character sets built from the glyph sources: the adapter's own font is the
// standard set; the program's font is the standard set with its own glyphs drawn over it.
#pragma once
#include <array>
#include <cstdint>

#include "tools/fontc/glyph_source.h"

namespace fontc {

using Font = std::array<uint8_t, kGlyphCount * kGlyphRows>;

// The glyphs of a source laid over a font, 16 bytes a glyph, glyph 0 first.
void DrawGlyphs(const GlyphSource& source, Font& font);

}  // namespace fontc
