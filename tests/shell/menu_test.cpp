// The menu's frame loop in-process: items, highlight, keys in frame order, ticker.
#include <gtest/gtest.h>

#include <string>

#include "device/console.h"
#include "device/display.h"
#include "device/scan_codes.h"
#include "screens/decoder.h"
#include "screens/pictures.h"
#include "shell/main_menu.h"
#include "shell/menu_state.h"
#include "shell/menu_texts.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace scan = device::scan;

using testing_support::MachineTest;
using testing_support::ScreenAttribute;
using testing_support::ScreenText;

class MenuTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    shell::MenuSelection = 1;
    shell::TickerPosition = 1;
    shell::MenuKey = 0;
    device::TextAttribute = 0x07;
    device::ClearWindow();
    screens::DrawScreenImage(screens::MenuImage.data(), 0, screens::kMenuImageLength);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) shell::RunMenuFrame();
  }
  // Presses a key (with Shift when asked) so that the poll of the next frame takes it.
  void Press(uint8_t scan, bool extended, bool shift = false) {
    const int64_t frame = device::FrameCount();
    host.At(frame, [=] {
      if (shift) device::KeyDown(scan::kLeftShift, false);
      device::KeyDown(scan, extended);
      device::KeyUp(scan, extended);
      if (shift) device::KeyUp(scan::kLeftShift, false);
    });
  }
  // Runs frames until the key has been taken and acted on.
  void PressAndSettle(uint8_t scan, bool extended, bool shift = false) {
    Press(scan, extended, shift);
    Frames(3);
  }
};

TEST_F(MenuTest, ItemsStandAtColumn28WithTheHighlight) {
  Frames(2);
  const char* items[] = {"     APPLY F0R \"KOV\"      ", "    SH0W CURRENT APPLY    ",
                         "  DiSTR0 SiTES & MEMBERS  ", "         HELP ME!         ",
                         "     GET THE FUCK OUT!    "};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(ScreenText(12 + k, 27, 26), items[k]);
    for (int column = 27; column < 53; ++column)
      EXPECT_EQ(ScreenAttribute(12 + k, column), k == 0 ? 0x2A : 0x07) << k << " " << column;
  }
  EXPECT_EQ(device::TextAttribute, 0x07);
}

TEST_F(MenuTest, HighlightMovesWithoutWrapping) {
  struct Step {
    uint8_t scan;
    bool extended, shift;
    uint16_t selection;  // after the key
  };
  const Step steps[] = {
      {scan::kUp, true, false, 1},   // Up on item 1: nothing
      {scan::kDown, true, false, 2},   // Down
      {scan::kP, false, true, 3},   // Shift+P acts as Down
      {scan::kP, false, false, 3},  // lower-case p: nothing
      {scan::kH, false, true, 2},   // Shift+H acts as Up
      {scan::kDown, false, false, 3},  // keypad Down
      {scan::kDown, true, false, 4}, {scan::kDown, true, false, 5},
      {scan::kDown, true, false, 5},   // Down on item 5: nothing
      {scan::kH, false, false, 5},  // lower-case h: nothing
  };
  for (const Step& step : steps) {
    PressAndSettle(step.scan, step.extended, step.shift);
    EXPECT_EQ(shell::MenuSelection, step.selection) << std::hex << int(step.scan);
  }
  Frames(1);
  EXPECT_EQ(ScreenAttribute(16, 30), 0x2A);
  EXPECT_EQ(ScreenAttribute(12, 30), 0x07);
}

TEST_F(MenuTest, OnlyTheLastKeyOfAPollCounts) {
  // Enter, then Down, waiting together: only the scan code of Down remains.
  const int64_t frame = device::FrameCount();
  host.At(frame, [] {
    for (auto [scan, extended] : {std::pair{scan::kEnter, false}, std::pair{scan::kDown, true}}) {
      device::KeyDown(static_cast<uint8_t>(scan), extended);
      device::KeyUp(static_cast<uint8_t>(scan), extended);
    }
  });
  Frames(2);
  EXPECT_EQ(shell::MenuKey, 0x50);
  Frames(1);
  EXPECT_EQ(shell::MenuSelection, 2);

  // Down, then Enter: Enter remains, the Down is lost.
  host.At(device::FrameCount(), [] {
    for (auto [scan, extended] : {std::pair{scan::kDown, true}, std::pair{scan::kEnter, false}}) {
      device::KeyDown(static_cast<uint8_t>(scan), extended);
      device::KeyUp(static_cast<uint8_t>(scan), extended);
    }
  });
  Frames(2);
  EXPECT_EQ(shell::MenuKey, 13);
  EXPECT_EQ(shell::MenuSelection, 2);
}

TEST_F(MenuTest, TickerCrawlsOneCellAFrame) {
  // The first text has 27 blanks; its "F" enters at column 59 in frame 28.
  Frames(28);
  EXPECT_EQ(ScreenText(21, 57, 2), "FF");  // columns 58 and 59 always agree
  Frames(1);
  EXPECT_EQ(ScreenText(21, 56, 3), "Fii");
  Frames(35);
  EXPECT_EQ(ScreenText(21, 21, 38), "FiLL iN THE APPLiCATiON F0RM DUDE!    ");
  EXPECT_EQ(shell::TickerPosition, 65);
}

TEST_F(MenuTest, TickerPlacesBeyondAShorterTextAreBlank) {
  shell::MenuSelection = 5;
  shell::TickerPosition = 95;
  Frames(1);
  EXPECT_EQ(ScreenText(21, 58, 1), std::string(1, '\0'));
  EXPECT_EQ(shell::TickerPosition, 8);  // 95 mod 88 + 1
}

TEST_F(MenuTest, ShiftTickerMoves37CharactersAndNoAttributes) {
  device::VideoRam& memory = device::VideoMemory();
  const std::string left_of_ticker = ScreenText(21, 20, 1);
  for (int column = 21; column <= 58; ++column) {
    memory[static_cast<size_t>(3360 + column * 2)] = static_cast<uint8_t>('A' + column - 21);
    memory[static_cast<size_t>(3360 + column * 2 + 1)] = static_cast<uint8_t>(column);
  }
  shell::ShiftTicker(shell::kTickerFirstOffset);
  EXPECT_EQ(ScreenText(21, 21, 38), std::string("BCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdeff"));
  EXPECT_EQ(ScreenAttribute(21, 21), 21);
  EXPECT_EQ(ScreenText(21, 20, 1), left_of_ticker);  // column 21 untouched
}

}  // namespace
