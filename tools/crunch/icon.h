// The desktop icon: the KOV emblem of the menu picture, drawn by the program's decoder and
// character set. Its three letters are cut out of the page and set two over one (the
// emblem is four times as wide as it is high, and an icon is square) on the screen's
// black, a tile with rounded corners, and the tile is scaled down to each icon size.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace crunch {

// Cells of the page, 1-based and inclusive.
struct CellBox {
  int first_row = 1, last_row = 1;
  int first_column = 1, last_column = 1;
};

struct Square {
  int side = 0;
  std::vector<uint32_t> pixels;  // side * side, 0xAARRGGBB
};

// page: RenderPage()'s pixels. The first two letters side by side with the gap the page
// has between them, the third centred under them; the whole centred on a black square with
// a margin of a tenth and corners rounded to a seventh of its side (transparent outside).
Square LettersOnTile(const std::vector<uint32_t>& page, const std::array<CellBox, 3>& letters);

// Each pixel of the size x size result is the average of the square's pixels it covers
// (in part at its edges), weighted by their alpha so transparent pixels add no colour.
// size is at most square.side.
std::vector<uint32_t> ScaleDown(const Square& square, int size);

}  // namespace crunch
