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

std::string GeneratedSource(const FontOutput& output, const Font& font, const std::vector<GlyphSource>& sources);

}  // namespace fontc
