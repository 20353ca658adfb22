/*
 * Cuts three boxes of character cells out of a rendered page and sets them on a black square, two
 * side by side above and the third centred below. The corners of the square are then rounded
 * through the alpha byte. ScaleDown shrinks such a square to a requested size by averaging the
 * area under each output pixel. Pixels are 32-bit values with alpha on top, then red, green and
 * blue.
 */
#include "tools/crunch/icon.h"

#include <algorithm>
#include <cmath>

#include "tools/crunch/preview.h"

namespace crunch {

namespace {

// Box edges are inclusive, so columns 3-5 are three cells wide.
int Width(const CellBox& box) { return (box.last_column - box.first_column + 1) * kCellWidth; }
int Height(const CellBox& box) { return (box.last_row - box.first_row + 1) * kCellHeight; }

// Copies the box's pixels to (x, y) of the square.
void Place(const std::vector<uint32_t>& page, const CellBox& box, Square& square, int x, int y) {
  const int left = (box.first_column - 1) * kCellWidth;
  const int top = (box.first_row - 1) * kCellHeight;
  // Nothing is clipped: the box must lie on the page and fit the square at (x, y).
  for (int dy = 0; dy < Height(box); ++dy)
    for (int dx = 0; dx < Width(box); ++dx) {
      const uint32_t pixel = page[static_cast<size_t>((top + dy) * kPageWidth + left + dx)];
      square.pixels[static_cast<size_t>((y + dy) * square.side + x + dx)] = pixel;
    }
}

// For each output index, the source indices it covers and how much of each: a source
// pixel is `size` units long, an output pixel `side` units.
struct Cover {
  int source = 0;
  int units = 0;
};
// Both scales share a line of side * size units, which keeps the shares exact integers. With side
// 5 and size 2, output 0 spans units 0-5 and takes 2, 2 and 1 from sources 0, 1 and 2; output 1
// takes 1, 2 and 2 from sources 2, 3 and 4. The shares of an output pixel add up to side.
std::vector<std::vector<Cover>> Covers(int side, int size) {
  std::vector<std::vector<Cover>> covers(static_cast<size_t>(size));
  for (int out = 0; out < size; ++out) {
    const int begin = out * side, end = (out + 1) * side;
    for (int source = begin / size; source * size < end; ++source) {
      const int units = std::min(end, (source + 1) * size) - std::max(begin, source * size);
      if (units > 0) covers[static_cast<size_t>(out)].push_back({source, units});
    }
  }
  return covers;
}

// How much of the pixel (x, y) lies inside the square with corners of the given radius,
// 0-255, from 4 x 4 samples.
uint32_t TileCoverage(int side, int radius, int x, int y) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
      // Clamping finds the nearest point of the inner square, so only samples near a corner can be
      // farther away than the radius. The clamp needs a radius of at most half the side.
      const double cx = std::clamp(px, 1.0 * radius, 1.0 * (side - radius));
      const double cy = std::clamp(py, 1.0 * radius, 1.0 * (side - radius));
      if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= 1.0 * radius * radius) ++inside;
    }
  return static_cast<uint32_t>(inside * 255 / 16);
}

}  // namespace

Square LettersOnTile(const std::vector<uint32_t>& page, const std::array<CellBox, 3>& letters) {
  // Keeps the spacing the two upper letters have on the page; the second must stand to the right
  // of the first.
  const int gap = (letters[1].first_column - letters[0].last_column - 1) * kCellWidth;
  const int top_width = Width(letters[0]) + gap + Width(letters[1]);
  const int width = std::max(top_width, Width(letters[2]));
  const int height = std::max(Height(letters[0]), Height(letters[1])) + Height(letters[2]);
  Square square;
  const int content = std::max(width, height);
  // The margin is a tenth of the content on each side: content 100 gives side 120.
  square.side = content + 2 * (content / 10);
  square.pixels.assign(static_cast<size_t>(square.side) * square.side, 0xFF000000u);
  const int left = (square.side - width) / 2, top = (square.side - height) / 2;
  const int top_left = left + (width - top_width) / 2;
  Place(page, letters[0], square, top_left, top);
  Place(page, letters[1], square, top_left + Width(letters[0]) + gap, top);
  Place(page, letters[2], square, left + (width - Width(letters[2])) / 2, top + height - Height(letters[2]));
  const int radius = square.side / 7;
  for (int y = 0; y < square.side; ++y)
    for (int x = 0; x < square.side; ++x) {
      // Has to follow the copying, which overwrites whole pixels, alpha included.
      uint32_t& pixel = square.pixels[static_cast<size_t>(y * square.side + x)];
      pixel = TileCoverage(square.side, radius, x, y) << 24 | (pixel & 0xFFFFFF);
    }
  return square;
}

std::vector<uint32_t> ScaleDown(const Square& square, int size) {
  const std::vector<std::vector<Cover>> covers = Covers(square.side, size);
  const double area = static_cast<double>(square.side) * square.side;
  std::vector<uint32_t> out(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double alpha = 0, red = 0, green = 0, blue = 0;
      for (const Cover& row : covers[static_cast<size_t>(y)])
        for (const Cover& column : covers[static_cast<size_t>(x)]) {
          const uint32_t pixel = square.pixels[static_cast<size_t>(row.source * square.side + column.source)];
          // Weighting by alpha keeps the colour of transparent pixels out of the average. Dividing
          // by the summed alpha gives the colour, dividing by the full area gives the opacity.
          const double weight = static_cast<double>(row.units) * column.units * (pixel >> 24);
          alpha += weight;
          red += weight * (pixel >> 16 & 0xFF);
          green += weight * (pixel >> 8 & 0xFF);
          blue += weight * (pixel & 0xFF);
        }
      // A wholly transparent pixel stays 0, which also avoids dividing by zero.
      if (alpha == 0) continue;
      const auto channel = [&](double sum) { return static_cast<uint32_t>(std::lround(sum / alpha)); };
      const auto a = static_cast<uint32_t>(std::lround(alpha / area));
      out[static_cast<size_t>(y * size + x)] = a << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
    }
  return out;
}

}  // namespace crunch
