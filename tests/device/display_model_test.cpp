// The display model: what the attribute controller, palette and DAC make of a cell this
// frame, and where and when the cursor shows, for a table of register settings.
#include "device/display_model.h"

#include <gtest/gtest.h>

namespace {

using device::DisplayModel;
using device::DisplaySnapshot;

// Mode 3 registers with the power-on palette and a DAC whose 16 text colours all differ.
DisplaySnapshot Mode3() {
  DisplaySnapshot s;
  // Text colour i is looked up here first, and the result picks the DAC entry. Colour 6 goes to
  // entry 14h and colours 8-15 go to 38h-3Fh, so a model that skipped the palette would show wrong
  // colours.
  const uint8_t palette[16] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) s.attribute.palette[static_cast<size_t>(i)] = palette[i];
  // The remainder keeps each component within the DAC's six bits. Entry n starts with 21n mod 64,
  // which does not repeat within the 64 entries the palette can reach: entry 1 starts with 21,
  // entry 2 with 42.
  for (int i = 0; i < 256 * 3; ++i) s.dac.rgb[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7) % 64);
  s.attribute.mode_control = 0x0C;  // line graphics, blink
  s.crtc.regs[0x09] = 0x4F;         // 16 scan lines a row
  s.crtc.regs[0x0A] = 0x20;         // cursor off
  return s;
}

TEST(DisplayModel, CellColoursFollowAttributeBlinkAndItsPhase) {
  struct Case {
    const char* name;
    uint8_t attribute;
    bool blink_enabled;
    int64_t frame;
    int foreground, background, ink;  // text colours 0-15
    bool blinking;
  };
  // 9Eh is foreground 14, background 1 and bit 7. With blink enabled, bit 7 hides the dots for 16
  // frames out of 32: frame 15 still shows them, 16 does not, 32 does again. With blink disabled
  // the same bit adds 8 to the background, giving 9, and the frame no longer matters.
  const Case cases[] = {
      {"plain", 0x1E, true, 0, 14, 1, 14, false},
      {"blinking, on phase", 0x9E, true, 15, 14, 1, 14, true},
      {"blinking, off phase: the dots take the background", 0x9E, true, 16, 14, 1, 1, true},
      {"blinking, on again", 0x9E, true, 32, 14, 1, 14, true},
      {"blink on: backgrounds 0-7 only", 0xF0, true, 0, 0, 7, 0, true},
      {"blink off: bit 7 is a bright background", 0x9E, false, 16, 14, 9, 14, false},
      {"blink off: white background", 0xF0, false, 0, 0, 15, 0, false},
  };
  for (const Case& c : cases) {
    DisplaySnapshot s = Mode3();
    // The two values differ in bit 3, which decides whether attribute bit 7 means blink or a
    // bright background.
    s.attribute.mode_control = c.blink_enabled ? 0x0C : 0x04;
    s.frame = c.frame;
    s.memory[0] = 'A';
    s.memory[1] = c.attribute;
    const DisplayModel model(s);
    const device::CellLook look = model.Cell(0, 0);
    EXPECT_EQ(look.code, 'A') << c.name;
    EXPECT_EQ(look.attribute, c.attribute) << c.name;
    // Compared through TextColour, so the table can name colours 0-15. The check after the loop
    // ties those to actual values.
    EXPECT_EQ(look.foreground, model.TextColour(c.foreground)) << c.name;
    EXPECT_EQ(look.background, model.TextColour(c.background)) << c.name;
    EXPECT_EQ(look.ink, model.TextColour(c.ink)) << c.name;
    EXPECT_EQ(look.blinking, c.blinking) << c.name;
  }
  // The colours themselves come through the palette and the DAC.
  DisplaySnapshot s = Mode3();
  // Text colour 14 goes through palette value 3Eh, so this is the DAC entry to change. The six-bit
  // components are widened to eight: 63 becomes FFh, 32 becomes 82h and 0 stays 0, below a top
  // byte of FFh.
  s.dac.rgb[0x3E * 3] = 63;
  s.dac.rgb[0x3E * 3 + 1] = 32;
  s.dac.rgb[0x3E * 3 + 2] = 0;
  EXPECT_EQ(DisplayModel(s).TextColour(14), 0xFFFF8200u);
}

TEST(DisplayModel, CellsAreCountedFromTheStartAddressAndWrapAt32K) {
  DisplaySnapshot s = Mode3();
  // 32 KB hold 16384 cells of two bytes, so this start leaves four cells before the wrap. Column 6
  // of row 0 is cell 16386, which is cell 2 again.
  s.start_address = 16380;
  s.memory[16382 * 2] = 'x';  // row 0, column 2
  s.memory[2 * 2] = 'y';      // row 0, column 6: past the wrap
  s.memory[(16380 + 80 - 16384) * 2] = 'z';  // row 1, column 0
  const DisplayModel model(s);
  EXPECT_EQ(model.Cell(0, 2).code, 'x');
  EXPECT_EQ(model.Cell(0, 6).code, 'y');
  EXPECT_EQ(model.Cell(1, 0).code, 'z');
  // The function counts in cells, not bytes: 16380 + 80 - 16384 = 76.
  EXPECT_EQ(device::CellAddress(16380, 1, 0), 76);
}

TEST(DisplayModel, CursorShowsWhereAScanLineShowsItsLines) {
  struct Case {
    const char* name;
    uint8_t start, end;  // CRTC 0Ah, 0Bh
    uint8_t max_scan;
    uint8_t preset;
    uint16_t start_address;
    int location;
    int64_t frame;
    bool shown;
    int row, column;  // where it is, when shown
    bool drawn_now;   // its first line drawn this frame
  };
  const Case cases[] = {
      {"the form's cursor", 0x0C, 0x0D, 15, 0, 0, 3 * 80 + 10, 0, true, 3, 10, true},
      {"blink off phase: shown, not drawn", 0x0C, 0x0D, 15, 0, 0, 3 * 80 + 10, 8, true, 3, 10, false},
      {"blink on again", 0x0C, 0x0D, 15, 0, 0, 3 * 80 + 10, 16, true, 3, 10, true},
      {"off bit", 0x2C, 0x0D, 15, 0, 0, 3 * 80 + 10, 0, false, 0, 0, false},
      {"start past end", 9, 8, 15, 0, 0, 3 * 80 + 10, 0, false, 0, 0, false},
      {"start past the row height", 10, 12, 7, 0, 0, 3 * 80 + 10, 0, false, 0, 0, false},
      {"preset past the maximum: the first row counts on to 31", 10, 12, 7, 10, 0, 5, 0, true, 0, 5, true},
      {"its lines scrolled off the top", 0, 1, 15, 14, 0, 7, 0, false, 0, 0, false},
      {"the next row's lines are shown", 0, 1, 15, 14, 0, 80 + 7, 0, true, 1, 7, true},
      {"the last row cut short: lines 0-8 only", 12, 13, 16, 0, 0, 23 * 80, 0, false, 0, 0, false},
      {"before the start address: off screen", 0, 15, 15, 0, 80, 5, 0, false, 0, 0, false},
      {"past the 32 KB wrap", 0, 15, 15, 0, 16380, 2, 0, true, 0, 6, true},
  };
  for (const Case& c : cases) {
    DisplaySnapshot s = Mode3();
    s.crtc.regs[0x09] = static_cast<uint8_t>(0x40 | c.max_scan);
    s.crtc.regs[0x0A] = c.start;
    s.crtc.regs[0x0B] = c.end;
    // The location counts cells and is split over two registers, high byte first. It is not
    // relative to the start address.
    s.crtc.regs[0x0E] = static_cast<uint8_t>(c.location >> 8);
    s.crtc.regs[0x0F] = static_cast<uint8_t>(c.location);
    s.preset_row_scan = c.preset;
    s.start_address = c.start_address;
    s.frame = c.frame;
    const DisplayModel model(s);
    const device::Cursor& cursor = model.cursor();
    EXPECT_EQ(cursor.shown, c.shown) << c.name;
    // For a hidden cursor the row and column in the table are fillers and must not be compared.
    if (!c.shown) continue;
    EXPECT_EQ(model.CursorColumn(c.row), c.column) << c.name;
    // A row without the cursor answers -1, so the cursor may not turn up in the next row too.
    EXPECT_EQ(model.CursorColumn(c.row + 1), -1) << c.name;
    // Being shown and being drawn are separate: in the off phase the cursor keeps its place, but
    // DrawnOn is false. The mask leaves the line number without the off bit.
    EXPECT_EQ(cursor.DrawnOn(c.start & 0x1F), c.drawn_now) << c.name;
    // The end line is the last one drawn, so the line after it must stay clear in either phase.
    EXPECT_FALSE(cursor.DrawnOn((c.end & 0x1F) + 1)) << c.name;
  }
}

}  // namespace
