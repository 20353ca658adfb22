#include "host/pixels/rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using device::DisplayModel;
using device::DisplaySnapshot;
using host::Pixels;

// A mode 3 snapshot with the power-on palette, a DAC whose 16 text colours all differ,
// and a font in which every glyph scan line is a distinct byte: code c, scan s draws
// the byte GlyphByte(c, s), so the dots on screen tell which row and scan line show.
uint8_t GlyphByte(int code, int scan) { return static_cast<uint8_t>(code * 7 + scan * 29 + 1); }

DisplaySnapshot MakeSnapshot() {
  DisplaySnapshot s;
  const uint8_t palette[16] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) s.attribute.palette[static_cast<size_t>(i)] = palette[i];
  for (int i = 0; i < 256; ++i) {
    s.dac.rgb[static_cast<size_t>(i) * 3] = static_cast<uint8_t>(i & 0x3F);
    s.dac.rgb[static_cast<size_t>(i) * 3 + 1] = static_cast<uint8_t>((i * 5) & 0x3F);
    s.dac.rgb[static_cast<size_t>(i) * 3 + 2] = static_cast<uint8_t>((i * 11) & 0x3F);
  }
  for (int code = 0; code < 256; ++code)
    for (int scan = 0; scan < 32; ++scan)
      s.font[static_cast<size_t>(code * 32 + scan)] = GlyphByte(code, scan);
  s.crtc.regs[0x09] = 0x4F;  // 16 scan lines a row
  s.crtc.regs[0x0A] = 0x20;  // cursor off
  s.crtc.regs[0x0B] = 0x0F;
  s.attribute.mode_control = 0x0C;  // line graphics, blink
  return s;
}

void PutCell(DisplaySnapshot& s, int cell, uint8_t code, uint8_t attribute) {
  s.memory[static_cast<size_t>(cell) * 2 % s.memory.size()] = code;
  s.memory[static_cast<size_t>(cell) * 2 % s.memory.size() + 1] = attribute;
}

// Fills every cell with its own code (cell number mod 256) in colour attribute.
void FillCells(DisplaySnapshot& s, uint8_t attribute) {
  for (int cell = 0; cell < 16384; ++cell) PutCell(s, cell, static_cast<uint8_t>(cell), attribute);
}

uint32_t Pixel(const Pixels& p, int x, int y) { return p[static_cast<size_t>(y) * host::kScreenWidth + x]; }

// The 8 dots of the cell in the given column on scan line y, as a glyph byte: set where
// the pixel has colour fg.
uint8_t Dots(const Pixels& p, int column, int y, uint32_t fg) {
  uint8_t bits = 0;
  for (int dot = 0; dot < 8; ++dot)
    if (Pixel(p, column * 9 + dot, y) == fg) bits |= static_cast<uint8_t>(0x80 >> dot);
  return bits;
}

Pixels Draw(const DisplaySnapshot& s) {
  Pixels p;
  host::Rasterize(DisplayModel(s), p);
  return p;
}

uint32_t Colour(const DisplaySnapshot& s, int colour) { return DisplayModel(s).TextColour(colour); }

TEST(Dac, SixBitsScaleToEightAsTheMonitorShowsThem) {
  for (int v = 0; v < 64; ++v)
    EXPECT_EQ(device::DacTo8Bits(static_cast<uint8_t>(v)), static_cast<int>(std::lround(v * 255.0 / 63.0))) << v;
}

TEST(Rasterizer, ColoursGoThroughPaletteColourSelectPelMaskAndDac) {
  DisplaySnapshot s = MakeSnapshot();
  s.dac.rgb[0x3E * 3] = 63;
  s.dac.rgb[0x3E * 3 + 1] = 32;
  s.dac.rgb[0x3E * 3 + 2] = 0;
  EXPECT_EQ(Colour(s, 14), 0xFFFF8200u);  // yellow through palette 3Eh
  s.attribute.palette[14] = 0x05;
  EXPECT_EQ(Colour(s, 14), Colour(s, 5));
  s.attribute.color_select = 0x04;  // DAC index bit 6
  s.dac.rgb[0x45 * 3] = 10;
  EXPECT_EQ(Colour(s, 14) >> 16 & 0xFF, device::DacTo8Bits(10));
  s.attribute.mode_control |= 0x80;  // bits 4-5 from colour select
  s.attribute.color_select = 0x01;
  s.attribute.palette[14] = 0x3E;  // -> 0Eh | 10h = 1Eh
  EXPECT_EQ(Colour(s, 14) >> 16 & 0xFF, device::DacTo8Bits(0x1E));
  s.attribute.mode_control &= 0x7F;
  s.attribute.color_select = 0;
  s.dac.pel_mask = 0x0F;  // 3Eh -> 0Eh
  EXPECT_EQ(Colour(s, 14) >> 16 & 0xFF, device::DacTo8Bits(0x0E));
}

TEST(Rasterizer, NinthDotRepeatsTheEighthOnlyForLineGraphicsCodes) {
  struct Case {
    uint8_t code;
    bool line_graphics;
    bool ninth_drawn;
  };
  const Case cases[] = {
      {0xC4, true, true}, {0xC0, true, true}, {0xDF, true, true},    {0xBF, true, false},
      {0xE0, true, false}, {0x41, true, false}, {0xC4, false, false},
  };
  for (const Case& c : cases) {
    DisplaySnapshot s = MakeSnapshot();
    s.attribute.mode_control = c.line_graphics ? 0x0C : 0x08;
    for (int scan = 0; scan < 16; ++scan) s.font[c.code * 32u + static_cast<size_t>(scan)] = scan == 8 ? 0xFF : 0xFE;
    PutCell(s, 0, c.code, 0x1E);
    const Pixels p = Draw(s);
    const uint32_t fg = Colour(s, 14), bg = Colour(s, 1);
    EXPECT_EQ(Pixel(p, 7, 8), fg);
    EXPECT_EQ(Pixel(p, 8, 8), c.ninth_drawn ? fg : bg) << std::hex << int(c.code) << " " << c.line_graphics;
    EXPECT_EQ(Pixel(p, 8, 7), bg) << "8th dot clear: no 9th dot";
    EXPECT_EQ(Pixel(p, 9, 8), Colour(s, 0)) << "next cell untouched";
  }
}

TEST(Rasterizer, RowsFollowStartAddressPresetRowScanAndMaximumScanLine) {
  struct Case {
    const char* name;
    uint16_t start;
    uint8_t preset;
    uint8_t max_scan;
    int y;
    int column;
    int expected_cell;
    int expected_scan;
  };
  const Case cases[] = {
      {"top left", 0, 0, 15, 0, 0, 0, 0},
      {"last line", 0, 0, 15, 399, 79, 24 * 80 + 79, 15},
      {"start mid-row", 40, 0, 15, 0, 0, 40, 0},
      {"start mid-row, next row", 40, 0, 15, 16, 45, 80 + 85, 0},
      {"start wraps at 32 KB", 16380, 0, 15, 0, 6, 2, 0},
      {"preset row scan", 0, 5, 15, 0, 3, 3, 5},
      {"preset row scan, first row ends early", 0, 5, 15, 10, 0, 0, 15},
      {"preset row scan, next row", 0, 5, 15, 11, 0, 80, 0},
      {"squashed to 8 lines", 0, 0, 7, 8, 0, 80, 0},
      {"squashed: 50 rows", 0, 0, 7, 399, 0, 49 * 80, 7},
      {"squashed to 1 line: 400 rows wrap", 0, 0, 0, 399, 0, 399 * 80 % 16384, 0},
      {"expanded to 32 lines", 0, 0, 31, 31, 0, 0, 31},
      {"expanded: row 1", 0, 0, 31, 32, 0, 80, 0},
      {"preset past the maximum runs on to 31", 0, 10, 7, 21, 0, 0, 31},
      {"preset past the maximum, then wraps", 0, 10, 7, 22, 0, 0, 0},
      {"preset past the maximum, next row", 0, 10, 7, 30, 0, 80, 0},
  };
  for (const Case& c : cases) {
    DisplaySnapshot s = MakeSnapshot();
    FillCells(s, 0x07);
    s.start_address = c.start;
    s.preset_row_scan = c.preset;
    s.crtc.regs[0x09] = static_cast<uint8_t>(0x40 | c.max_scan);
    const Pixels p = Draw(s);
    EXPECT_EQ(Dots(p, c.column, c.y, Colour(s, 7)), GlyphByte(c.expected_cell & 0xFF, c.expected_scan))
        << c.name;
  }
}

TEST(Rasterizer, LatchedStartAddressIsUsedNotTheRegister) {
  DisplaySnapshot s = MakeSnapshot();
  FillCells(s, 0x07);
  s.start_address = 80;
  s.crtc.regs[0x0C] = 0;
  s.crtc.regs[0x0D] = 0;  // written during the frame, shown from the next
  s.preset_row_scan = 0;
  s.crtc.regs[0x08] = 7;
  const Pixels p = Draw(s);
  EXPECT_EQ(Dots(p, 0, 0, Colour(s, 7)), GlyphByte(80, 0));
}

TEST(Rasterizer, BlinkHidesForegroundEvery16FramesAndLimitsBackground) {
  struct Case {
    bool blink_enabled;
    int64_t frame;
    bool foreground_shown;
    int background;
  };
  const Case cases[] = {
      {true, 0, true, 1}, {true, 15, true, 1}, {true, 16, false, 1}, {true, 31, false, 1}, {true, 32, true, 1},
      {false, 0, true, 9}, {false, 16, true, 9},
  };
  for (const Case& c : cases) {
    DisplaySnapshot s = MakeSnapshot();
    s.attribute.mode_control = c.blink_enabled ? 0x0C : 0x04;
    s.frame = c.frame;
    PutCell(s, 0, 0xDB, 0x9E);  // yellow on light blue, blinking
    for (int scan = 0; scan < 16; ++scan) s.font[0xDB * 32 + static_cast<size_t>(scan)] = 0xF0;
    const Pixels p = Draw(s);
    const uint32_t bg = Colour(s, c.background);
    EXPECT_EQ(Pixel(p, 0, 3), c.foreground_shown ? Colour(s, 14) : bg) << c.blink_enabled << c.frame;
    EXPECT_EQ(Pixel(p, 5, 3), bg) << c.blink_enabled << c.frame;
  }
}

TEST(Rasterizer, CursorShapesAndBlink) {
  struct Case {
    const char* name;
    uint8_t start;
    uint8_t end;
    uint8_t max_scan;
    int64_t frame;
    int first_line;  // -1: no cursor
    int last_line;
  };
  const Case cases[] = {
      {"underline", 14, 15, 15, 0, 14, 15},
      {"block", 0, 15, 15, 0, 0, 15},
      {"end past the row height stops at the row", 12, 20, 15, 0, 12, 15},
      {"start past end hides it", 9, 8, 15, 0, -1, -1},
      {"off bit hides it", 0x20 | 14, 15, 15, 0, -1, -1},
      {"start past the row height hides it", 10, 12, 7, 0, -1, -1},
      {"blink: on for 8 frames", 14, 15, 15, 7, 14, 15},
      {"blink: off for the next 8", 14, 15, 15, 8, -1, -1},
      {"the program's form cursor", 0x0C, 0x0D, 15, 0, 12, 13},
  };
  for (const Case& c : cases) {
    DisplaySnapshot s = MakeSnapshot();
    for (int cell = 0; cell < 2000; ++cell) PutCell(s, cell, 0x00, 0x1E);
    for (int scan = 0; scan < 32; ++scan) s.font[static_cast<size_t>(scan)] = 0;  // code 00h blank
    s.crtc.regs[0x09] = static_cast<uint8_t>(0x40 | c.max_scan);
    s.crtc.regs[0x0A] = c.start;
    s.crtc.regs[0x0B] = c.end;
    const int cursor_cell = 3 * 80 + 10;
    s.crtc.regs[0x0E] = static_cast<uint8_t>(cursor_cell >> 8);
    s.crtc.regs[0x0F] = static_cast<uint8_t>(cursor_cell & 0xFF);
    s.frame = c.frame;
    const Pixels p = Draw(s);
    const int h = c.max_scan + 1;
    const uint32_t fg = Colour(s, 14), bg = Colour(s, 1);
    for (int scan = 0; scan < h; ++scan) {
      const bool on = c.first_line >= 0 && scan >= c.first_line && scan <= c.last_line;
      const int y = 3 * h + scan;
      EXPECT_EQ(Dots(p, 10, y, fg), on ? 0xFF : 0x00) << c.name << " scan " << scan;
      EXPECT_EQ(Pixel(p, 10 * 9 + 8, y), bg) << c.name << ": 8 dots wide, not 9";
      EXPECT_EQ(Dots(p, 11, y, fg), 0) << c.name;
    }
  }
}

TEST(Rasterizer, CursorFollowsTheStartAddress) {
  DisplaySnapshot s = MakeSnapshot();
  for (int cell = 0; cell < 16384; ++cell) PutCell(s, cell, 0x00, 0x07);
  for (int scan = 0; scan < 32; ++scan) s.font[static_cast<size_t>(scan)] = 0;
  s.crtc.regs[0x0A] = 0;
  s.crtc.regs[0x0B] = 15;
  s.crtc.regs[0x0E] = 0;
  s.crtc.regs[0x0F] = 5;  // cell 5: off screen once the start moves past it
  s.start_address = 80;
  EXPECT_EQ(Draw(s), Draw([&] {
              DisplaySnapshot t = s;
              t.crtc.regs[0x0A] = 0x20;
              return t;
            }()));
  s.start_address = 0;
  EXPECT_EQ(Dots(Draw(s), 5, 0, Colour(s, 7)), 0xFF);
}

TEST(Rasterizer, DacAndPaletteChangesShowOnScreen) {
  DisplaySnapshot s = MakeSnapshot();
  for (int cell = 0; cell < 2000; ++cell) PutCell(s, cell, 0x00, 0x10);
  for (int scan = 0; scan < 32; ++scan) s.font[static_cast<size_t>(scan)] = 0;
  const Pixels before = Draw(s);
  s.dac.rgb[1 * 3 + 2] = 0;  // palette 1 -> DAC 1: a fade step
  const Pixels after = Draw(s);
  EXPECT_NE(before, after);
  EXPECT_EQ(Pixel(after, 100, 100), Colour(s, 1));
  EXPECT_EQ(Pixel(after, 100, 100) & 0xFF, 0u);
  s.attribute.palette[1] = 0x3F;
  EXPECT_EQ(Pixel(Draw(s), 100, 100), Colour(s, 15));
}

TEST(Rasterizer, DrawsTheSameSeesEveryChangeThatShows) {
  DisplaySnapshot base = MakeSnapshot();
  PutCell(base, 0, 'A', 0x87);  // blinking
  std::vector<std::pair<const char*, void (*)(DisplaySnapshot&)>> changes = {
      {"memory", [](DisplaySnapshot& s) { s.memory[3998] ^= 1; }},
      {"font", [](DisplaySnapshot& s) { s.font[100] ^= 1; }},
      {"dac", [](DisplaySnapshot& s) { s.dac.rgb[5] ^= 1; }},
      {"palette", [](DisplaySnapshot& s) { s.attribute.palette[3] ^= 1; }},
      {"start", [](DisplaySnapshot& s) { s.start_address = 1; }},
      {"preset", [](DisplaySnapshot& s) { s.preset_row_scan = 1; }},
      {"height", [](DisplaySnapshot& s) { s.crtc.regs[9] = 0x47; }},
      {"cursor", [](DisplaySnapshot& s) { s.crtc.regs[0x0F] = 1; }},
      {"blink phase", [](DisplaySnapshot& s) { s.frame = 16; }},
  };
  for (auto& [name, change] : changes) {
    DisplaySnapshot changed = base;
    change(changed);
    EXPECT_FALSE(host::DrawsTheSame(DisplayModel(base), DisplayModel(changed))) << name;
  }
  DisplaySnapshot later = base;
  later.frame = 3;  // same blink phases
  EXPECT_TRUE(host::DrawsTheSame(DisplayModel(base), DisplayModel(later)));
}

TEST(Rasterizer, ChangedAreasHoldTheChangedCellsAndRedrawingThemGivesTheNewImage) {
  using host::ImageArea;
  DisplaySnapshot base = MakeSnapshot();
  FillCells(base, 0x07);
  base.start_address = 40;
  PutCell(base, 40 + 5 * 80 + 3, 'B', 0x8F);  // blinking, row 5
  struct Case {
    const char* name;
    void (*change)(DisplaySnapshot&);
    std::vector<ImageArea> areas;
  };
  const Case cases[] = {
      {"a cell of row 2", [](DisplaySnapshot& s) { PutCell(s, 40 + 2 * 80 + 79, 'x', 0x07); }, {{32, 48, 79, 80}}},
      {"an attribute of the last row",
       [](DisplaySnapshot& s) { PutCell(s, 40 + 24 * 80, (40 + 24 * 80) & 0xFF, 0x17); }, {{384, 400, 0, 1}}},
      {"a cell before the start", [](DisplaySnapshot& s) { PutCell(s, 10, 'x', 0x07); }, {}},
      {"cells 3 apart join, 4 apart do not",
       [](DisplaySnapshot& s) {
         PutCell(s, 40 + 80 + 10, 'x', 0x07);
         PutCell(s, 40 + 80 + 14, 'x', 0x07);
         PutCell(s, 40 + 80 + 19, 'x', 0x07);
       },
       {{16, 32, 10, 15}, {16, 32, 19, 20}}},
      {"the same columns on rows below grow one area",
       [](DisplaySnapshot& s) {
         for (int row = 7; row <= 9; ++row) PutCell(s, 40 + row * 80 + 60, 'x', 0x07);
         PutCell(s, 40 + 8 * 80 + 2, 'x', 0x07);
       },
       {{112, 160, 60, 61}, {128, 144, 2, 3}}},
      {"the text blink phase", [](DisplaySnapshot& s) { s.frame = 16; }, {{80, 96, 3, 4}}},
      {"the palette", [](DisplaySnapshot& s) { s.attribute.palette[2] = 9; }, {ImageArea{}}},
      {"the start address", [](DisplaySnapshot& s) { s.start_address = 41; }, {ImageArea{}}},
      {"the font", [](DisplaySnapshot& s) { s.font[7] ^= 1; }, {ImageArea{}}},
      {"changes all over: the whole image",
       [](DisplaySnapshot& s) {
         for (int row = 0; row < 25; ++row)
           for (int column = 0; column < 80; column += 8) PutCell(s, 40 + row * 80 + column + row % 3, 'x', 0x07);
       },
       {ImageArea{}}},
  };
  for (const Case& c : cases) {
    DisplaySnapshot changed = base;
    c.change(changed);
    host::ImageAreas areas;
    host::ChangedAreas(DisplayModel(base), DisplayModel(changed), areas);
    EXPECT_EQ(areas, c.areas) << c.name;
    // Drawing only those areas over the old image gives the new image.
    Pixels partial = Draw(base);
    host::Rasterize(DisplayModel(changed), partial, areas);
    EXPECT_EQ(partial, Draw(changed)) << c.name;
  }
  // The cursor's blink changes its cell only, on a squashed screen too.
  for (const int height : {16, 3}) {
    DisplaySnapshot cursor = base;
    cursor.crtc.regs[0x09] = static_cast<uint8_t>(0x40 | (height - 1));
    cursor.crtc.regs[0x0A] = 0;
    cursor.crtc.regs[0x0B] = 1;
    cursor.crtc.regs[0x0E] = (40 + 80 * 3 + 1) >> 8;
    cursor.crtc.regs[0x0F] = (40 + 80 * 3 + 1) & 0xFF;
    DisplaySnapshot blinked = cursor;
    blinked.frame = 8;
    host::ImageAreas areas;
    host::ChangedAreas(DisplayModel(cursor), DisplayModel(blinked), areas);
    EXPECT_EQ(areas, (host::ImageAreas{{3 * height, 4 * height, 1, 2}})) << height;
    Pixels partial = Draw(cursor);
    host::Rasterize(DisplayModel(blinked), partial, areas);
    EXPECT_EQ(partial, Draw(blinked)) << height;
  }
}

}  // namespace
