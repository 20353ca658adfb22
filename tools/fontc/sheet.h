// A font sheet: both character sets side by side as 16 x 16 glyphs in 9x16 cells, drawn as
// the VGA draws them (the ninth column repeats the eighth for the line codes C0h-DFh).
#pragma once
#include <string>

#include "tools/fontc/font_set.h"

namespace fontc {

bool WriteSheet(const std::string& path, const Font& adapter, const Font& program, int scale, std::string& error);

}  // namespace fontc
