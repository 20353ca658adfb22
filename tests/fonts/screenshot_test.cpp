// The VGA's shapes as the screens show them: a few pixels of the headless screenshots of the
// DOS prompt (the adapter's font) and of the menu (the program's).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/png_reader.h"
#include "tests/support/run_headless.h"

namespace {

using testing_support::MakeTempDirectory;
using testing_support::RunHeadless;

// A headless screenshot, read back by the test support's PNG reader.
struct Screenshot {
  testing_support::DecodedPng png;
  explicit Screenshot(const std::string& path) : png(testing_support::ReadPngFile(path)) {}
  // Whether the dot at column x, scan line y of the cell at (column, row) is lit (not black).
  bool Lit(int column, int row, int x, int y) const {
    return (png.pixels[static_cast<size_t>((row * 16 + y) * png.width + column * 9 + x)] & 0xFFFFFF) != 0;
  }
  // One scan line of a cell, bit 8 the leftmost of its nine dots.
  unsigned Line(int column, int row, int y) const {
    unsigned bits = 0;
    for (int x = 0; x < 9; ++x) bits = bits << 1 | (Lit(column, row, x, y) ? 1u : 0u);
    return bits;
  }
};

TEST(FontScreens, ThePromptAndTheMenuShowTheVgasShapes) {
  const std::string dir = MakeTempDirectory("font-screens");
  const auto result = RunHeadless({"--keys", "png:prompt.png wait:60 png:menu.png", "--max-frames", "70"}, dir);
  ASSERT_EQ(result.exit_code, 124) << result.standard_error;
  const Screenshot prompt(dir + "/prompt.png"), menu(dir + "/menu.png");
  ASSERT_EQ(prompt.png.pixels.size(), 720u * 400u);
  ASSERT_EQ(menu.png.pixels.size(), 720u * 400u);

  // "C:\KOV>" on row 3 before the squash: the K is the VGA's, with serifs in its first
  // column, and the ninth dot stays dark (a letter, not a line character).
  const unsigned vga_k[16] = {0x00, 0x00, 0xE6, 0x66, 0x66, 0x6C, 0x78, 0x78,
                              0x6C, 0x66, 0x66, 0xE6, 0x00, 0x00, 0x00, 0x00};
  for (int y = 0; y < 16; ++y) EXPECT_EQ(prompt.Line(3, 3, y), vga_k[y] << 1) << "K, scan line " << y;

  // The frame's sides on rows 12-15 (columns 18 and 63): B3h two dots wide, the VGA's
  // fourth and fifth, on every scan line.
  for (int column : {17, 62})
    for (int row = 11; row <= 14; ++row)
      for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(menu.Line(column, row, y), 0x18u << 1)
            << "column " << column + 1 << " row " << row + 1 << " line " << y;
      }
}

}  // namespace
