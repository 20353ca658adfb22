// Art to TheDraw's crunched format, with the fewest bytes: colour codes 00h-0Fh and
// 10h-17h, blink 1Bh, blank runs 19h n, character runs 1Ah n c, new line 18h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/crunch/art.h"

namespace crunch {

// The shortest stream that draws the art: one line a row from the destination row to
// row 25, each ended by a new-line code.
std::vector<uint8_t> CrunchShortest(const Art& art);

struct Crunched {
  std::vector<uint8_t> bytes;
  int shortest = 0;  // bytes the art needs
  int padding = 0;   // ignored codes added to reach the length
};

// The art at exactly its declared length: the shortest stream, with up to max_padding
// ignored codes (1Ch) before the final new line. Checks the stream's shape as well.
bool CrunchToLength(const Art& art, Crunched& out, std::string& error);

}  // namespace crunch
