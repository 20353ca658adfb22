// The desktop icon's making: the letters' places on the tile, and the scaling that
// averages what each icon pixel covers without darkening edges against transparency.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/crunch/icon.h"
#include "tools/crunch/preview.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000, kClear = 0x00000000;

TEST(Icon, ScaleDownAveragesWhatEachPixelCovers) {
  struct Case {
    const char* what;
    crunch::Square square;
    int size;
    std::vector<uint32_t> expected;
  };
  const Case cases[] = {
      {"same size: unchanged", {2, {kRed, kGreen, kBlue, kClear}}, 2, {kRed, kGreen, kBlue, kClear}},
      // Half covered by red, half transparent: half as opaque, but still red, not dark red.
      {"transparent pixels add no colour", {2, {kRed, kRed, kClear, kClear}}, 1, {0x80FF0000}},
      // 3 to 2: each icon pixel takes a whole source pixel and half of the middle one.
      {"parts of pixels at the edges",
       {3, {kWhite, kBlack, kWhite, kWhite, kBlack, kWhite, kWhite, kBlack, kWhite}},
       2,
       {0xFFAAAAAA, 0xFFAAAAAA, 0xFFAAAAAA, 0xFFAAAAAA}},
  };
  for (const Case& c : cases) EXPECT_EQ(crunch::ScaleDown(c.square, c.size), c.expected) << c.what;
}

TEST(Icon, LettersTwoOverOneOnARoundedTile) {
  // Three letters of 2 x 1 cells (18 x 16 pixels) in red, green and blue, one cell apart.
  std::vector<uint32_t> page(static_cast<size_t>(crunch::kPageWidth * crunch::kPageHeight), kBlack);
  const std::array<crunch::CellBox, 3> letters = {{{3, 3, 1, 2}, {3, 3, 4, 5}, {3, 3, 7, 8}}};
  const uint32_t colours[] = {kRed, kGreen, kBlue};
  for (size_t i = 0; i < letters.size(); ++i)
    for (int y = 32; y < 48; ++y)
      for (int x = (letters[i].first_column - 1) * 9; x < letters[i].last_column * 9; ++x)
        page[static_cast<size_t>(y * crunch::kPageWidth + x)] = colours[i];

  // The letters take 18 + 9 + 18 = 45 x 32 pixels; a margin of 4 makes a side of 53.
  const crunch::Square tile = crunch::LettersOnTile(page, letters);
  ASSERT_EQ(tile.side, 53);
  const auto at = [&](int x, int y) { return tile.pixels[static_cast<size_t>(y * tile.side + x)]; };
  EXPECT_EQ(at(4, 10), kRed);     // the top row starts at the margin, 10 lines down
  EXPECT_EQ(at(21, 25), kRed);
  EXPECT_EQ(at(22, 25), kBlack);  // the gap between the first two
  EXPECT_EQ(at(31, 10), kGreen);
  EXPECT_EQ(at(48, 25), kGreen);
  EXPECT_EQ(at(17, 26), kBlue);   // the third under them, centred: columns 17-34
  EXPECT_EQ(at(34, 41), kBlue);
  EXPECT_EQ(at(16, 30), kBlack);
  EXPECT_EQ(at(35, 30), kBlack);
  EXPECT_EQ(at(26, 2), kBlack);   // the margin is the screen's black, opaque
  EXPECT_EQ(at(0, 0), kClear);    // outside the rounded corners
  EXPECT_EQ(at(52, 52), kClear);
  EXPECT_EQ(at(0, 26), kBlack);   // the straight edges are not rounded
}

}  // namespace
