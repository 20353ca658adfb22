/*
 * Drives the text console on a simulated machine and compares the cells it leaves in video memory,
 * their attributes and the cursor. A test sets a window, writes or moves in it, then reads the
 * screen back. SetWindow and MoveCursor count from 1, and the cursor is relative to the window,
 * while ScreenText and ScreenAttribute count from 0 over the whole screen. The window, cursor and
 * current attribute are shared state, so a test sets those it depends on. Key events are put on
 * the machine's clock beforehand and arrive while ReadKey waits.
 */
#include <gtest/gtest.h>

#include <string>

#include "device/console.h"
#include "device/machine.h"
#include "device/scan_codes.h"
#include "tests/support/machine_fixture.h"

namespace {

using testing_support::MachineTest;
using testing_support::ScreenAttribute;
using testing_support::ScreenText;

class ConsoleTest : public MachineTest {};

device::ShortString<255> Text(const std::string& s) { return device::MakeShortString<255>(s); }

TEST_F(ConsoleTest, OneRowWindowWrapsAndBlanksTheRow) {
  struct Case {
    int length;
    std::string row_shows;  // columns 11-36 of row 1
    int cursor_column;      // window-relative
  };
  // The window is 26 columns wide. 25 characters leave the cursor on the last cell; the 26th fills
  // it and scrolls the single row away at once, leaving a blank row and column 1. Of 30, the last
  // four land on the new row and the cursor stands in column 5.
  const Case cases[] = {
      {25, std::string(25, 'x') + " ", 26},
      {26, std::string(26, ' '), 1},
      {30, "xxxx" + std::string(22, ' '), 5},
  };
  for (const Case& c : cases) {
    // The full window is cleared first, so that no characters of the previous case remain in the
    // row.
    device::SetWindow(1, 1, 80, 25);
    device::ClearWindow();
    device::SetWindow(11, 1, 36, 1);
    device::WriteText(Text(std::string(static_cast<size_t>(c.length), 'x')));
    EXPECT_EQ(ScreenText(0, 10, 26), c.row_shows) << c.length;
    EXPECT_EQ(device::CursorColumn(), c.cursor_column) << c.length;
    EXPECT_EQ(device::CursorRow(), 1);
  }
}

TEST_F(ConsoleTest, MovesOutsideTheWindowAndBadWindowsChangeNothing) {
  // The last valid window. Everything refused below must leave this one, and the cursor set in it,
  // in force.
  device::SetWindow(11, 1, 36, 1);
  device::MoveCursor(5, 1);
  device::MoveCursor(11, 2);  // below the one-row window
  device::MoveCursor(27, 1);  // right of it
  device::MoveCursor(0, 1);   // column 0 passes 255
  EXPECT_EQ(device::CursorColumn(), 5);

  // One fault in each: left 0, right 81, top 0, left beyond right, top beyond bottom, bottom 26.
  for (auto [l, t, r, b] : {std::array<int, 4>{0, 1, 80, 25}, {1, 1, 81, 25}, {1, 0, 80, 25}, {5, 1, 4, 25},
                            {1, 3, 80, 2}, {1, 1, 80, 26}}) {
    device::SetWindow(static_cast<uint8_t>(l), static_cast<uint8_t>(t), static_cast<uint8_t>(r),
                      static_cast<uint8_t>(b));
    // The fields hold zero-based edges, so columns 11 and 36 read 10 and 35, and row 1 reads 0.
    EXPECT_EQ(device::console.window_left, 10);
    EXPECT_EQ(device::console.window_right, 35);
    EXPECT_EQ(device::console.window_bottom, 0);
  }
}

TEST_F(ConsoleTest, ColourOperationsKeepTheOtherBits) {
  struct Case {
    uint8_t start;
    void (*op)(uint8_t);
    uint8_t value;
    uint8_t expected;
  };
  // The attribute has the text colour in bits 0-3, the background in bits 4-6 and blink in bit 7.
  // Text colour 20 is 14h: its low four bits give 4, and being above 15 it adds 80h, hence 84h.
  // Background 10 is 1010b, cut to three bits it is 2, hence 27h.
  const Case cases[] = {
      {0x07, device::SetTextColor, 20, 0x84},     // 16 and up: low four bits plus blink
      {0x07, device::SetTextColor, 15, 0x0F},
      {0x8F, device::SetTextColor, 3, 0x03},      // blink cleared below 16
      {0x07, device::SetTextBackground, 10, 0x27},  // only three bits: green
      {0x2A, device::SetTextColor, 15, 0x2F},
      {0x8F, device::SetTextBackground, 1, 0x9F},
  };
  for (const Case& c : cases) {
    device::TextAttribute = c.start;
    c.op(c.value);
    EXPECT_EQ(device::TextAttribute, c.expected) << int(c.start) << " " << int(c.value);
  }
  // One call after the other, with no reset in between: 07h becomes 27h, then 2Fh.
  device::TextAttribute = 0x07;
  device::SetTextBackground(10);
  device::SetTextColor(15);
  EXPECT_EQ(device::TextAttribute, 0x2F);
}

TEST_F(ConsoleTest, ControlCodesFollowTheWritingRules) {
  device::SetWindow(1, 1, 80, 25);
  device::ClearWindow();
  device::TextAttribute = 0x1E;
  device::MoveCursor(10, 5);
  // The literal is cut after \x08 because a hex escape would take the following c as another
  // digit. Starting at column 10, a and b are written, BS returns to column 11, c replaces b and
  // the glyph goes to column 12. After CR, d is in column 1; LF keeps column 2 for the e, which
  // leaves the cursor in column 3 of row 6.
  device::WriteText(Text(std::string("ab\x08" "c\x09\r" "d\n" "e")));
  // BS moves back without erasing, 9 is a glyph, CR goes to the left edge, LF down.
  EXPECT_EQ(ScreenText(4, 0, 12), "d" + std::string(8, ' ') + "ac\x09");
  EXPECT_EQ(ScreenText(5, 0, 2), " e");
  EXPECT_EQ(ScreenAttribute(4, 11), 0x1E);
  EXPECT_EQ(device::CursorColumn(), 3);
  EXPECT_EQ(device::CursorRow(), 6);
  device::MoveCursor(1, 1);
  device::WriteChar(8);  // at the left column: stays
  EXPECT_EQ(device::CursorColumn(), 1);
  device::WriteChar(7);  // the bell: sounds, does not move
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(device::CursorColumn(), 1);
}

TEST_F(ConsoleTest, BottomRightCellScrollsTheWindowAtOnce) {
  device::SetWindow(1, 1, 80, 25);
  device::TextAttribute = 0x07;
  device::ClearWindow();
  // A small window inside the cleared screen, so the scroll can be told apart from one of the
  // whole screen.
  device::SetWindow(1, 1, 10, 3);
  device::MoveCursor(1, 1);
  device::WriteText(Text("top"));
  device::MoveCursor(10, 3);
  device::TextAttribute = 0x30;
  device::WriteChar('Z');
  EXPECT_EQ(ScreenText(0, 0, 10), std::string(10, ' '));  // "top" scrolled out
  // Z was written in the third row and already stands in the second: the scroll happens with the
  // character that fills the last cell, without waiting for the next one.
  EXPECT_EQ(ScreenText(1, 9, 1), "Z");
  EXPECT_EQ(ScreenAttribute(2, 0), 0x30);  // the new bottom row in the current attribute
  EXPECT_EQ(ScreenText(0, 10, 1), " ");    // outside the window: untouched
  EXPECT_EQ(device::CursorRow(), 3);
  EXPECT_EQ(device::CursorColumn(), 1);
}

TEST_F(ConsoleTest, DeleteLineAndClearWindowStayInsideTheWindow) {
  device::SetWindow(1, 1, 80, 25);
  // Each row is filled with its own digit, so a row that moved can be recognised by its first
  // cell. Row 5 is there to catch a change below the four-row window.
  for (int row = 1; row <= 5; ++row) {
    device::MoveCursor(1, static_cast<uint8_t>(row));
    device::WriteText(Text(std::string(80, static_cast<char>('0' + row))));
  }
  device::SetWindow(1, 1, 80, 4);
  device::MoveCursor(7, 2);
  device::TextAttribute = 0x08;
  // Rows 3 and 4 move up over row 2, and the freed row 4 is blanked in the current attribute: 1,
  // 2, 3, 4 becomes 1, 3, 4, blank.
  device::DeleteLine();
  EXPECT_EQ(ScreenText(0, 0, 1), "1");
  EXPECT_EQ(ScreenText(1, 0, 1), "3");
  EXPECT_EQ(ScreenText(2, 0, 1), "4");
  EXPECT_EQ(ScreenText(3, 0, 80), std::string(80, ' '));
  EXPECT_EQ(ScreenAttribute(3, 40), 0x08);
  EXPECT_EQ(ScreenText(4, 0, 1), "5");  // below the window
  EXPECT_EQ(device::CursorColumn(), 7);  // the cursor does not move
  device::MoveCursor(1, 4);
  device::DeleteLine();  // on the bottom row: only that row is blanked
  EXPECT_EQ(ScreenText(2, 0, 1), "4");

  device::SetWindow(5, 2, 8, 3);
  device::ClearWindow();
  // Six cells from column 4 to column 9: the four of the window are blank, and the one on either
  // side keeps its digit.
  EXPECT_EQ(ScreenText(1, 3, 6), "3    3");
  EXPECT_EQ(device::CursorColumn(), 1);
  EXPECT_EQ(device::CursorRow(), 1);
}

// An extended key takes two reads, first 0 and then its scan code. The second half must count as a
// key pressed, or a program that polls between the reads would miss it.
TEST_F(ConsoleTest, ReadKeySplitsExtendedKeys) {
  host.Press(1, device::scan::kUp, true);  // grey Up
  EXPECT_EQ(device::ReadKey(), 0);
  EXPECT_TRUE(device::KeyPressed());  // the scan code is pending, the BIOS buffer is empty
  EXPECT_EQ(device::ReadKey(), 0x48);
  EXPECT_FALSE(device::KeyPressed());
}

TEST_F(ConsoleTest, CtrlBreakWritesCaretCAndHaltsWith255) {
  device::SetWindow(1, 1, 80, 25);
  device::MoveCursor(1, 3);
  // Scheduled before ReadKey is called, because that call does not return here. The keys go down
  // while it waits.
  host.At(1, [] {
    device::KeyDown(device::scan::kCtrl, false);
    device::KeyDown(device::scan::kBreak, true);
  });
  try {
    device::ReadKey();
    // Reached only if ReadKey returns. The halt arrives as an exception, so the test process
    // itself goes on.
    FAIL() << "no halt";
  } catch (const testing_support::Halted& halted) {
    EXPECT_EQ(halted.code, 255);
  }
  EXPECT_EQ(ScreenText(2, 0, 2), "^C");
  // The ^C goes to the screen at the cursor, not through standard output.
  EXPECT_TRUE(standard_output.empty());
}

TEST_F(ConsoleTest, DelayPassesTheTimeItIsGiven) {
  const device::Ticks before = device::Now();
  // A delay of zero must not even round up to a small step of time.
  device::Delay(0);
  EXPECT_EQ(device::Now(), before);
  device::Delay(2000);
  EXPECT_EQ(device::Now() - before, device::TicksFromMilliseconds(2000));
}

TEST_F(ConsoleTest, InitialAttributeComesFromTheCellUnderTheCursor) {
  // Byte 1 is the attribute of the top left cell, where the cursor stands. It has to be set before
  // InitConsole, which takes the attribute from there: 9Eh without bit 7 is 1Eh.
  device::pc.vga.memory[1] = 0x9E;  // blink set: cleared on the way in
  device::InitConsole();
  EXPECT_EQ(device::TextAttribute, 0x1E);
}

}  // namespace
