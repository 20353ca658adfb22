// The adapter's standard set taken from a console font: an 8x16 PSF whose first 256
// glyphs are in code page 437 order, as the Linux console's default8x16 is.
#pragma once
#include <cstdint>
#include <string>

#include "tools/fontc/font_set.h"
#include "tools/fontc/psf.h"

namespace fontc {

// Checks the font's geometry and, where it has a Unicode table, that glyph n stands for
// code page 437's character n (00h, which stands for nothing, aside), then copies the
// first 256 glyphs. The error names the first glyph that is wrong.
bool Cp437SetFromPsf(const PsfFont& psf, Font& font, std::string& error);

// CRC-32 (that of zlib and gzip) of the 4096 bytes.
uint32_t FontCrc32(const Font& font);

}  // namespace fontc
