#include "host/terminal/frame.h"

#include <gtest/gtest.h>

namespace {

using device::DisplayModel;
using device::DisplaySnapshot;

uint32_t Colour(const DisplaySnapshot& s, int colour) { return DisplayModel(s).TextColour(colour); }

DisplaySnapshot Snapshot(uint8_t max_scan, uint8_t preset, uint16_t start = 0) {
  DisplaySnapshot s;
  s.crtc.regs[0x09] = static_cast<uint8_t>(0x40 | max_scan);
  s.crtc.regs[0x0A] = 0x20;
  s.preset_row_scan = preset;
  s.start_address = start;
  const uint8_t palette[16] = {0, 1, 2, 3, 4, 5, 0x14, 7, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (int i = 0; i < 16; ++i) s.attribute.palette[static_cast<size_t>(i)] = palette[i];
  for (int i = 0; i < 256 * 3; ++i) s.dac.rgb[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 64);
  return s;
}

TEST(TerminalFrame, RowsAreTheRowsAtTheMiddleOfEach16LineBand) {
  struct Case {
    const char* name;
    uint8_t max_scan;
    uint8_t preset;
    int terminal_row;
    int source_row;
  };
  const Case cases[] = {
      {"plain", 15, 0, 0, 0},
      {"plain, last", 15, 0, 24, 24},
      {"smooth scroll less than half a row: this row", 15, 7, 3, 3},
      {"smooth scroll half a row or more: the next", 15, 8, 3, 4},
      {"squashed to 8 lines: every other row", 7, 0, 3, 7},
      {"squashed to 1 line", 0, 0, 2, 40},
      {"expanded to 32 lines: rows doubled", 31, 0, 5, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::TerminalRowSource(DisplayModel(Snapshot(c.max_scan, c.preset)), c.terminal_row), c.source_row) << c.name;
}

TEST(TerminalFrame, CellsFollowStartAddressBlinkAndCursor) {
  DisplaySnapshot s = Snapshot(15, 0, 40);
  // Cell 40 + 80 (terminal row 1, column 0): a blinking yellow on light blue.
  s.memory[(40 + 80) * 2] = 0xC4;
  s.memory[(40 + 80) * 2 + 1] = 0x9E;
  s.crtc.regs[0x0A] = 14;
  s.crtc.regs[0x0B] = 15;
  s.crtc.regs[0x0E] = 0;
  s.crtc.regs[0x0F] = 40 + 80 + 5;
  host::TerminalFrame frame;
  host::BuildTerminalFrame(DisplayModel(s), frame);
  EXPECT_EQ(frame.at(1, 0).code, 0xC4);
  EXPECT_TRUE(frame.at(1, 0).blink);
  EXPECT_EQ(frame.at(1, 0).foreground, Colour(s, 14));
  EXPECT_EQ(frame.at(1, 0).background, Colour(s, 1));  // blink limits it to 0-7
  EXPECT_TRUE(frame.cursor_shown);
  EXPECT_FALSE(frame.cursor_block);  // lines 14-15 of 16: an underline
  EXPECT_EQ(frame.cursor_row, 1);
  EXPECT_EQ(frame.cursor_column, 5);
  s.crtc.regs[0x0A] = 6;
  host::BuildTerminalFrame(DisplayModel(s), frame);
  EXPECT_TRUE(frame.cursor_block);  // lines 6-15: a block

  s.attribute.mode_control = 0x04;  // blink off: bit 7 is a bright background
  host::BuildTerminalFrame(DisplayModel(s), frame);
  EXPECT_FALSE(frame.at(1, 0).blink);
  EXPECT_EQ(frame.at(1, 0).background, Colour(s, 9));

  s.crtc.regs[0x0A] = 0x2E;  // cursor off
  host::BuildTerminalFrame(DisplayModel(s), frame);
  EXPECT_FALSE(frame.cursor_shown);
}

}  // namespace
