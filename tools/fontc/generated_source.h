// The C++ file that holds one compiled font as a 4096-byte array.
#pragma once
#include <string>
#include <vector>

#include "tools/fontc/font_set.h"

namespace fontc {

struct FontOutput {
  std::string header;     // e.g. "screens/fonts.h"
  std::string space;      // namespace, e.g. "screens"
  std::string name;       // variable, e.g. "ProgramFont"
  std::string from;       // the sources it was built from, for the file's first comment
};

using GlyphNames = std::vector<std::string>;  // one a code, for a comment beside its bytes

// Each glyph's name from the last source that draws it, over the names given.
GlyphNames NameGlyphs(GlyphNames names, const std::vector<GlyphSource>& sources);

std::string GeneratedSource(const FontOutput& output, const Font& font, const GlyphNames& names);

}  // namespace fontc
