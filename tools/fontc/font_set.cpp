/*
 * Copies each drawn glyph's rows to code * 16, so glyph 41h fills bytes 1040 to 1055.
 */
#include "tools/fontc/font_set.h"

namespace fontc {

void DrawGlyphs(const GlyphSource& source, Font& font) {
  for (const Glyph& glyph : source.glyphs)
    for (int row = 0; row < kGlyphRows; ++row)
      font[static_cast<size_t>(glyph.code * kGlyphRows + row)] = glyph.rows[static_cast<size_t>(row)];
}

}  // namespace fontc
