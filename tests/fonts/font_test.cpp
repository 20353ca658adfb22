// The two compiled character sets: the adapter's own and the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "device/adapter_font.h"
#include "screens/fonts.h"
#include "tests/fonts/glyph_view.h"
#include "tools/fontc/psf.h"

namespace {

using fonts_test::Empty;
using fonts_test::Lit;
using fonts_test::Row;

const fonts_test::Font& Adapter() { return device::kAdapterFont; }
const fonts_test::Font& Program() { return screens::ProgramFont; }

std::string Hex(int code) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", code);
  return text;
}

static_assert(sizeof(device::kAdapterFont) == 4096 && sizeof(screens::ProgramFont) == 4096,
              "256 glyphs of 16 bytes each");

// The glyphs in which the console font departs from a VGA, as the VGA draws them.
const std::map<int, std::vector<uint8_t>> kVgaGlyphs = {
    {0x2D, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFE, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0x30, {0x00, 0x00, 0x3C, 0x66, 0xC3, 0xC3, 0xDB, 0xDB, 0xC3, 0xC3, 0x66, 0x3C, 0x00, 0x00, 0x00, 0x00}},
    {0x40, {0x00, 0x00, 0x00, 0x7C, 0xC6, 0xC6, 0xDE, 0xDE, 0xDE, 0xDC, 0xC0, 0x7C, 0x00, 0x00, 0x00, 0x00}},
    {0xF4, {0x00, 0x00, 0x0E, 0x1B, 0x1B, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18}},
};

TEST(Fonts, AdapterFontIsTheConsoleFontWithTheVgaGlyphs) {
  std::vector<uint8_t> bytes;
  fontc::PsfFont console;
  std::string error;
  ASSERT_TRUE(fontc::ReadPossiblyCompressed(KOV_CONSOLE_FONT, bytes, error)) << error;
  ASSERT_TRUE(fontc::ParsePsf(bytes, console, error)) << error;
  ASSERT_GE(console.glyph_count, 256);
  ASSERT_EQ(console.bytes_per_glyph, 16);
  for (int code = 0; code < 256; ++code) {
    const auto vga = kVgaGlyphs.find(code);
    for (int row = 0; row < 16; ++row) {
      const uint8_t expected = vga != kVgaGlyphs.end() ? vga->second[static_cast<size_t>(row)]
                                                       : console.glyphs[static_cast<size_t>(code * 16 + row)];
      ASSERT_EQ(Row(Adapter(), code, row), expected) << Hex(code) << " row " << row;
    }
  }
  // Each of them is a real departure, or it would not be drawn over the console font.
  for (const auto& [code, rows] : kVgaGlyphs) {
    EXPECT_FALSE(std::equal(rows.begin(), rows.end(), console.glyphs.begin() + code * 16)) << Hex(code);
  }
}

TEST(Fonts, BlankCodesAreEmptyInBoth) {
  // 00h is the blank cell of the transitions and of an empty record; 20h the space;
  // FFh the no-break space.
  for (int code : {0x00, 0x20, 0xFF}) {
    EXPECT_TRUE(Empty(Adapter(), code)) << Hex(code);
    EXPECT_TRUE(Empty(Program(), code)) << Hex(code);
  }
}

TEST(Fonts, EveryOtherCodeOfTheAdapterFontDrawsSomething) {
  for (int code = 1; code < 255; ++code) {
    if (code != 0x20) {
      EXPECT_FALSE(Empty(Adapter(), code)) << Hex(code);
    }
  }
}

TEST(Fonts, TildeIsTheStackedEmblem) {
  // K on rows 1-5, O on rows 7-9, V on rows 11-15, with a dark row above each letter.
  for (int row : {0, 6, 10}) EXPECT_EQ(Row(Program(), 0x7E, row), 0) << "row " << row;
  for (int row = 1; row <= 15; ++row) {
    if (row != 6 && row != 10) {
      EXPECT_NE(Row(Program(), 0x7E, row), 0) << "row " << row;
    }
  }
  // The adapter keeps its ordinary tilde.
  EXPECT_NE(Program()[0x7E * 16 + 13], Adapter()[0x7E * 16 + 13]);
}

TEST(Fonts, ProgramFontKeepsTheStandardShapesOutsideItsOwnGlyphs) {
  struct Range {
    int first, last;
  };
  const Range kept[] = {{0x01, 0x1F}, {0x7F, 0x7F}, {0x80, 0xA7}, {0xA9, 0xAC},
                        {0xAE, 0xAF}, {0xB0, 0xDF}, {0xE0, 0xFE}};
  for (const Range& range : kept)
    for (int code = range.first; code <= range.last; ++code)
      for (int row = 0; row < 16; ++row) {
        ASSERT_EQ(Row(Program(), code, row), Row(Adapter(), code, row))
            << "first kept code that differs: " << Hex(code) << ", row " << row;
      }
}

TEST(Fonts, ProgramFontDrawsItsOwnLettersDigitsAndInvertedMarks) {
  std::string own;
  for (char c = 'A'; c <= 'Z'; ++c) own += c;
  for (char c = 'a'; c <= 'z'; ++c) own += c;
  own += "0123456789";
  own += "\xA8\xAD";
  for (char c : own) {
    const int code = static_cast<unsigned char>(c);
    bool differs = false;
    for (int row = 0; row < 16; ++row) differs |= Row(Program(), code, row) != Row(Adapter(), code, row);
    EXPECT_TRUE(differs) << Hex(code);
    EXPECT_FALSE(Empty(Program(), code)) << Hex(code);
  }
}

TEST(Fonts, ProgramCapitalsDifferFromItsSmallLetters) {
  // The capitals have the small letters' forms, but drawn tall: never the same bitmap.
  for (int code = 'A'; code <= 'Z'; ++code) {
    bool differs = false;
    for (int row = 0; row < 16; ++row) differs |= Row(Program(), code, row) != Row(Program(), code + 32, row);
    EXPECT_TRUE(differs) << static_cast<char>(code);
  }
}

TEST(Fonts, BlocksMeetAtTheVgasLineAndFillTheCell) {
  // A VGA's half blocks meet at scan line 7: DFh fills lines 0-6, DCh lines 7-15, each the
  // other's complement.
  for (int row = 0; row < 16; ++row) {
    EXPECT_EQ(Row(Adapter(), 0xDB, row), 0xFF) << row;
    EXPECT_EQ(Row(Adapter(), 0xDC, row), row >= 7 ? 0xFF : 0x00) << row;
    EXPECT_EQ(Row(Adapter(), 0xDF, row), row < 7 ? 0xFF : 0x00) << row;
    EXPECT_EQ(Row(Adapter(), 0xDD, row), 0xF0) << row;
    EXPECT_EQ(Row(Adapter(), 0xDE, row), 0x0F) << row;
  }
}

TEST(Fonts, ShadesDarkenInOrderAndDitherEveryRow) {
  int previous = 0;
  for (int code : {0xB0, 0xB1, 0xB2}) {
    int lit = 0;
    for (int row = 0; row < 16; ++row) {
      const uint8_t bits = Row(Adapter(), code, row);
      EXPECT_NE(bits, 0x00) << Hex(code) << " row " << row;
      EXPECT_NE(bits, 0xFF) << Hex(code) << " row " << row;
      // A dither, not stripes: a row differs from the one below it.
      if (row < 15) {
        EXPECT_NE(bits, Row(Adapter(), code, row + 1)) << Hex(code) << " row " << row;
      }
      lit += __builtin_popcount(bits);
    }
    EXPECT_GT(lit, previous) << Hex(code);
    previous = lit;
  }
}

TEST(Fonts, ScreenOrnamentsAreSmallCentredMarks) {
  // FAh and F9h are dots, FEh a solid square, F0h three bars, all inside the cell's middle.
  for (int code : {0xF9, 0xFA, 0xFE, 0xF0, 0xED, 0xEE}) {
    EXPECT_EQ(Row(Adapter(), code, 0), 0) << Hex(code);
    EXPECT_EQ(Row(Adapter(), code, 15), 0) << Hex(code);
    EXPECT_FALSE(Empty(Adapter(), code)) << Hex(code);
  }
  int bars = 0;
  for (int row = 0; row < 16; ++row) bars += Row(Adapter(), 0xF0, row) != 0 && (row == 0 || Row(Adapter(), 0xF0, row - 1) == 0);
  EXPECT_EQ(bars, 3);
  EXPECT_TRUE(Lit(Adapter(), 0xFE, 7, 3) && Lit(Adapter(), 0xFE, 7, 4));
}

}  // namespace
