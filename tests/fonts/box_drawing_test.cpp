// Box-drawing glyphs B3h-DAh: every arm reaches the cell's edge at the one position all the
// glyphs share, so any two of them join when placed side by side or one above the other.
// The adapter's are the VGA's: they hold here as they do on the card.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <utility>
#include <vector>

#include "device/adapter_font.h"
#include "tests/fonts/glyph_view.h"

namespace {

using fonts_test::Column;
using fonts_test::Lit;
using fonts_test::Row;

const fonts_test::Font& Font() { return device::kAdapterFont; }

enum Arm { kNone, kSingle, kDouble };

struct Box {
  int code;
  Arm up, down, left, right;
};

constexpr Arm N = kNone, S = kSingle, D = kDouble;

// The code page's line characters and the arms each has.
constexpr Box kBoxes[] = {
    {0xB3, S, S, N, N}, {0xB4, S, S, S, N}, {0xB5, S, S, D, N}, {0xB6, D, D, S, N}, {0xB7, N, D, S, N},
    {0xB8, N, S, D, N}, {0xB9, D, D, D, N}, {0xBA, D, D, N, N}, {0xBB, N, D, D, N}, {0xBC, D, N, D, N},
    {0xBD, D, N, S, N}, {0xBE, S, N, D, N}, {0xBF, N, S, S, N}, {0xC0, S, N, N, S}, {0xC1, S, N, S, S},
    {0xC2, N, S, S, S}, {0xC3, S, S, N, S}, {0xC4, N, N, S, S}, {0xC5, S, S, S, S}, {0xC6, S, S, N, D},
    {0xC7, D, D, N, S}, {0xC8, D, N, N, D}, {0xC9, N, D, N, D}, {0xCA, D, N, D, D}, {0xCB, N, D, D, D},
    {0xCC, D, D, N, D}, {0xCD, N, N, D, D}, {0xCE, D, D, D, D}, {0xCF, S, N, D, D}, {0xD0, D, N, S, S},
    {0xD1, N, S, D, D}, {0xD2, N, D, S, S}, {0xD3, D, N, N, S}, {0xD4, S, N, N, D}, {0xD5, N, S, N, D},
    {0xD6, N, D, N, S}, {0xD7, D, D, S, S}, {0xD8, S, S, D, D}, {0xD9, S, N, S, N}, {0xDA, N, S, N, S},
};

std::string Hex(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", code);
  return text;
}

// Separate runs of set bits in a mask.
int Runs(unsigned mask) { return std::popcount(mask & ~(mask << 1)); }

// The edges where the plain lines meet them: columns of B3h/BAh at the top, rows of
// C4h/CDh at the left.
unsigned VerticalAt(int code) { return Row(Font(), code, 0); }
unsigned HorizontalAt(int code) { return Column(Font(), code, 0); }

unsigned Expected(Arm arm, unsigned single, unsigned twin) { return arm == kNone ? 0 : arm == kSingle ? single : twin; }

TEST(BoxDrawing, PlainLinesAreOneAndTwoStrokes) {
  EXPECT_EQ(Runs(VerticalAt(0xB3)), 1);
  EXPECT_EQ(Runs(VerticalAt(0xBA)), 2);
  EXPECT_EQ(Runs(HorizontalAt(0xC4)), 1);
  EXPECT_EQ(Runs(HorizontalAt(0xCD)), 2);
  // A VGA draws its vertical strokes two dots wide and its horizontal ones one line high.
  EXPECT_EQ(std::popcount(VerticalAt(0xB3)), 2);
  EXPECT_EQ(std::popcount(VerticalAt(0xBA)), 4);
  EXPECT_EQ(std::popcount(HorizontalAt(0xC4)), 1);
  EXPECT_EQ(std::popcount(HorizontalAt(0xCD)), 2);
  // The single line lies within the double one's span, so mixed joins meet.
  for (const auto& [single, twin] : {std::pair{VerticalAt(0xB3), VerticalAt(0xBA)},
                                    std::pair{HorizontalAt(0xC4), HorizontalAt(0xCD)}}) {
    const unsigned span = (std::bit_floor(twin) << 1) - (twin & -twin);
    EXPECT_EQ(single & ~span, 0u);
  }
}

TEST(BoxDrawing, EveryArmMeetsTheEdgeWhereTheLinesDo) {
  const unsigned single_v = VerticalAt(0xB3), double_v = VerticalAt(0xBA);
  const unsigned single_h = HorizontalAt(0xC4), double_h = HorizontalAt(0xCD);
  for (const Box& box : kBoxes) {
    const int c = box.code;
    EXPECT_EQ(Row(Font(), c, 0), Expected(box.up, single_v, double_v)) << Hex(c) << " top edge";
    EXPECT_EQ(Row(Font(), c, 15), Expected(box.down, single_v, double_v)) << Hex(c) << " bottom edge";
    EXPECT_EQ(Column(Font(), c, 0), Expected(box.left, single_h, double_h)) << Hex(c) << " left edge";
    // Column 7 is what the adapter repeats into the ninth column for C0h-DFh.
    EXPECT_EQ(Column(Font(), c, 7), Expected(box.right, single_h, double_h)) << Hex(c) << " right edge";
  }
}

TEST(BoxDrawing, SingleLinesRunThroughUnbroken) {
  const int line_column = std::countl_zero(static_cast<uint8_t>(VerticalAt(0xB3)));
  const int line_row = std::countl_zero(static_cast<uint16_t>(HorizontalAt(0xC4)));
  for (const Box& box : kBoxes) {
    if (box.up == kSingle && box.down == kSingle) {
      EXPECT_EQ(Column(Font(), box.code, line_column), 0xFFFF) << Hex(box.code);
    }
    if (box.left == kSingle && box.right == kSingle && box.up != kDouble) {
      EXPECT_EQ(Row(Font(), box.code, line_row), 0xFF) << Hex(box.code);
    }
  }
}

TEST(BoxDrawing, NoPixelStandsApartFromTheLines) {
  // Every lit pixel is joined, through lit neighbours, to a pixel on the cell's edge.
  for (const Box& box : kBoxes) {
    std::vector<int> reached(16 * 8, 0), stack;
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 8; ++column)
        if ((row == 0 || row == 15 || column == 0 || column == 7) && Lit(Font(), box.code, row, column)) {
          reached[static_cast<size_t>(row * 8 + column)] = 1;
          stack.push_back(row * 8 + column);
        }
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int row = at / 8 + dy, column = at % 8 + dx;
          if (row < 0 || row > 15 || column < 0 || column > 7 || !Lit(Font(), box.code, row, column)) continue;
          int& seen = reached[static_cast<size_t>(row * 8 + column)];
          if (!seen) {
            seen = 1;
            stack.push_back(row * 8 + column);
          }
        }
    }
    for (int row = 0; row < 16; ++row)
      for (int column = 0; column < 8; ++column)
        if (Lit(Font(), box.code, row, column)) {
          EXPECT_TRUE(reached[static_cast<size_t>(row * 8 + column)])
              << Hex(box.code) << " row " << row << " column " << column;
        }
  }
}

TEST(BoxDrawing, CrossJoinsAllFourSides) {
  const int line_column = std::countl_zero(static_cast<uint8_t>(VerticalAt(0xB3)));
  const int line_row = std::countl_zero(static_cast<uint16_t>(HorizontalAt(0xC4)));
  EXPECT_EQ(Column(Font(), 0xC5, line_column), 0xFFFF);
  EXPECT_EQ(Row(Font(), 0xC5, line_row), 0xFF);
  EXPECT_TRUE(Lit(Font(), 0xC5, line_row, line_column));
}

}  // namespace
