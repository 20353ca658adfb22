// The level meters on a screen filled beforehand, so that every cell they touch
// (the stray blanks too) shows up against what was there.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "device/console.h"
#include "device/machine.h"
#include "music/player.h"
#include "shell/level_meters.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr uint8_t kFill = 'X';
constexpr uint8_t kFillAttribute = 0x1E;
constexpr uint8_t kLit = 126;

// What a cell must show: a blank (any attribute) or a lit step in a colour.
struct Expected {
  bool lit;
  uint8_t color;
};
using Cells = std::map<std::pair<int, int>, Expected>;  // (column, row), 1-based

class LevelMetersTest : public testing_support::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (size_t cell = 0; cell < 80 * 25; ++cell) {
      device::pc.vga.memory[cell * 2] = kFill;
      device::pc.vga.memory[cell * 2 + 1] = kFillAttribute;
    }
    device::TextAttribute = 0x07;
    music::ChannelLevels.fill(255);
  }
  void TearDown() override {
    music::ChannelLevels.fill(255);
    MachineTest::TearDown();
  }
  // As the menu frame does it: the window of rows 1-21, then the meters.
  void DrawFrame() {
    device::SetWindow(1, 1, 80, 21);
    shell::DrawLevelMeters();
  }
  static void ExpectScreen(const Cells& expected) {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        const size_t at = static_cast<size_t>(((row - 1) * 80 + column - 1) * 2);
        const uint8_t ch = device::pc.vga.memory[at], attribute = device::pc.vga.memory[at + 1];
        auto it = expected.find({column, row});
        if (it == expected.end()) {
          EXPECT_TRUE(ch == kFill && attribute == kFillAttribute) << "column " << column << " row " << row << " changed";
        } else if (it->second.lit) {
          EXPECT_EQ(ch, kLit) << "column " << column << " row " << row;
          EXPECT_EQ(attribute, it->second.color) << "column " << column << " row " << row;
        } else {
          EXPECT_EQ(ch, ' ') << "column " << column << " row " << row;
        }
      }
  }
};

void Blank(Cells& cells, int column, int first_row, int last_row) {
  for (int row = first_row; row <= last_row; ++row) cells[{column, row}] = {false, 0};
}

TEST_F(LevelMetersTest, SilentChannelsLeaveEverythingAsItWas) {
  DrawFrame();
  ExpectScreen({});
}

TEST_F(LevelMetersTest, LevelsOnTheOuterAndInnerChannels) {
  // Column of channel 1: 2 and 79; of channel 9: 10 and 71.
  struct Case {
    const char* what;
    int channel;
    uint8_t level;
    Cells cells;
  };
  Cells full;  // level 15 on channel 1: eight lit steps, row 13 blank
  const uint8_t colors[] = {8, 2, 2, 10, 10, 15, 15, 15};
  for (int column : {2, 79}) {
    for (int i = 0; i < 8; ++i) full[{column, 21 - i}] = {true, colors[i]};
    full[{column, 13}] = {false, 0};
  }
  Cells eight;  // level 8 on channel 9: one dark grey step, rows 20 to 13 blank
  for (int column : {10, 71}) {
    eight[{column, 21}] = {true, 8};
    Blank(eight, column, 13, 20);
  }
  Cells seven;  // level 7: drawn and blanked at once
  for (int column : {2, 79}) Blank(seven, column, 13, 21);
  // Level 0: rows 21 up to 7; the first blank of each group lands where the cursor
  // stands: column 1 of row 1 for the frame's first, then right of the left group's
  // last write.
  Cells zero_outer;
  for (int column : {2, 79}) Blank(zero_outer, column, 7, 21);
  zero_outer[{1, 1}] = {false, 0};
  zero_outer[{3, 7}] = {false, 0};
  Cells zero_inner;
  for (int column : {10, 71}) Blank(zero_inner, column, 7, 21);
  zero_inner[{1, 1}] = {false, 0};
  zero_inner[{11, 7}] = {false, 0};
  Cells six_inner;  // level 6: rows 21 up to 13, strays as for 0
  for (int column : {10, 71}) Blank(six_inner, column, 13, 21);
  six_inner[{1, 1}] = {false, 0};
  six_inner[{11, 13}] = {false, 0};

  const Case cases[] = {
      {"15 on channel 1", 1, 15, full},   {"8 on channel 9", 9, 8, eight},
      {"7 on channel 1", 1, 7, seven},    {"0 on channel 1", 1, 0, zero_outer},
      {"0 on channel 9", 9, 0, zero_inner}, {"6 on channel 9", 9, 6, six_inner},
      {"255 on channel 9", 9, 255, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    music::ChannelLevels[static_cast<size_t>(c.channel - 1)] = c.level;
    DrawFrame();
    ExpectScreen(c.cells);
  }
}

TEST_F(LevelMetersTest, AStrayBlankFollowsThePreviousChannelsLastCell) {
  // Channel 1 at 15 ends its left bar's blanks at row 13 of column 2; channel 2 at 0
  // then writes its first blank right of it, at column 3 of row 13, which is its own
  // column: rows 21 up to 7 of column 3 are blank either way.
  music::ChannelLevels[0] = 15;
  music::ChannelLevels[1] = 0;
  DrawFrame();
  Cells cells;
  const uint8_t colors[] = {8, 2, 2, 10, 10, 15, 15, 15};
  for (int column : {2, 79}) {
    for (int i = 0; i < 8; ++i) cells[{column, 21 - i}] = {true, colors[i]};
    cells[{column, 13}] = {false, 0};
  }
  for (int column : {3, 78}) Blank(cells, column, 7, 21);
  cells[{4, 7}] = {false, 0};  // right group: channel 2 comes before channel 1, after column 3 row 7
  ExpectScreen(cells);
}

TEST_F(LevelMetersTest, BlankLevelMetersClearsBothAreasOnly) {
  device::SetWindow(1, 1, 80, 21);
  shell::BlankLevelMeters();
  Cells cells;
  for (int column = 2; column <= 10; ++column) Blank(cells, column, 12, 21);
  for (int column = 71; column <= 79; ++column) Blank(cells, column, 12, 21);
  ExpectScreen(cells);
  for (int column : {2, 79})
    EXPECT_EQ(device::pc.vga.memory[static_cast<size_t>(((12 - 1) * 80 + column - 1) * 2 + 1)], 0x07);
}

}  // namespace
