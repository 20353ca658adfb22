#include "host/terminal/painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "device/cp437.h"
#include "host/pixels/rasterizer.h"
#include "host/terminal/frame.h"
#include "host/terminal/moves.h"
#include "tests/support/mini_terminal.h"

namespace {

using host::ColourDepth;
using host::TerminalCell;
using host::TerminalFrame;
using host::TerminalPainter;
using host::TerminalStyle;
using testing_support::MiniTerminal;

TerminalFrame RandomFrame(std::mt19937& random, const TerminalFrame* base, int changes) {
  TerminalFrame frame = base ? *base : TerminalFrame{};
  const uint32_t colours[4] = {0xFF000000u, 0xFFAAAAAAu, 0xFF00AA00u, 0xFFFFFF55u};
  const int count = base ? changes : 80 * 25;
  for (int i = 0; i < count; ++i) {
    TerminalCell& cell = base ? frame.cells[random() % frame.cells.size()] : frame.cells[static_cast<size_t>(i)];
    cell.code = static_cast<uint8_t>(random() % 4 == 0 ? random() : ' ' + random() % 3);
    cell.foreground = colours[random() % 4];
    cell.background = colours[random() % 2];
    cell.blink = random() % 8 == 0;
  }
  frame.cursor_shown = random() % 2;
  frame.cursor_block = random() % 2;
  frame.cursor_row = static_cast<int>(random() % 25);
  frame.cursor_column = static_cast<int>(random() % 80);
  return frame;
}

// Text on a row slides k cells left over [first, end), new cells coming in at the end.
void Slide(TerminalFrame& frame, int row, int first, int end, int k, std::mt19937& random) {
  for (int c = first; c + k < end; ++c) frame.at(row, c) = frame.at(row, c + k);
  for (int c = end - k; c < end; ++c) frame.at(row, c) = {static_cast<uint8_t>('A' + random() % 26), 0xFFFFFFFFu, 0xFF000000u, false};
}

void ExpectShows(MiniTerminal& t, const TerminalFrame& frame, int origin_row, int origin_column, const char* what) {
  for (int r = 0; r < MiniTerminal::kHeight; ++r)
    for (int c = 0; c < MiniTerminal::kWidth; ++c) {
      if (r < origin_row || r >= origin_row + 25 || c < origin_column || c >= origin_column + 80) {
        ASSERT_EQ(t.at(r, c), TerminalCell{}) << what << ": terminal row " << r << " column " << c << " is not ours";
      }
    }
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      const TerminalCell& shown = t.at(origin_row + r, origin_column + c);
      ASSERT_TRUE(host::LooksTheSame(shown, frame.at(r, c), true))
          << what << " row " << r << " column " << c << ": shows " << int(shown.code) << " wants "
          << int(frame.at(r, c).code);
    }
  EXPECT_EQ(t.cursor_visible, frame.cursor_shown) << what;
  if (frame.cursor_shown) {
    EXPECT_EQ(t.row, origin_row + frame.cursor_row) << what;
    EXPECT_EQ(t.column, origin_column + frame.cursor_column) << what;
    EXPECT_EQ(t.cursor_shape, frame.cursor_block ? 1 : 3) << what;
  }
}

TEST(TerminalPainter, ReplayedOutputShowsEveryFrame) {
  std::mt19937 random(7);
  TerminalPainter painter(TerminalStyle{});
  painter.SetOrigin(2, 10);
  MiniTerminal terminal;
  TerminalFrame frame = RandomFrame(random, nullptr, 0);
  for (int step = 0; step < 200; ++step) {
    std::string out;
    painter.Paint(frame, out);
    terminal.Feed(out);
    ExpectShows(terminal, frame, 2, 10, "step");
    if (::testing::Test::HasFailure()) return;
    frame = RandomFrame(random, &frame, step % 10 == 0 ? 0 : 1 + step % 40);
    if (step % 3 == 0) {  // text sliding left along a row, as the ticker does
      const int first = static_cast<int>(random() % 40), end = first + 20 + static_cast<int>(random() % 20);
      Slide(frame, static_cast<int>(random() % 25), first, end, 1 + static_cast<int>(random() % 3), random);
    }
  }
}

// On a terminal of 24 rows the frame goes without one row: the rows below it move up, the
// cursor with them (on that row it is not shown), and nothing is written below row 24,
// which would scroll the caller's screen or fight row 24 for its place.
TEST(TerminalPainter, TwentyFourRowsLeaveOneRowOut) {
  std::mt19937 random(5);
  TerminalPainter painter(TerminalStyle{});
  painter.SetRows(24);
  MiniTerminal terminal;
  TerminalFrame frame = RandomFrame(random, nullptr, 0);
  for (int step = 0; step < 60; ++step) {
    TerminalFrame shown = frame;
    if (step % 5 == 0) shown.cursor_row = 23 + step % 2;  // on the row left out, and below it
    shown.cursor_shown = true;
    const int cursor_row = shown.cursor_row;
    host::LeaveOutRow(shown, 23);
    std::string out;
    painter.Paint(shown, out);
    terminal.Feed(out);
    for (int r = 0; r < 24; ++r)
      for (int c = 0; c < 80; ++c)
        ASSERT_TRUE(host::LooksTheSame(terminal.at(r, c), frame.at(r < 23 ? r : r + 1, c), true))
            << "step " << step << " row " << r << " column " << c;
    for (int c = 0; c < 80; ++c) ASSERT_EQ(terminal.at(24, c), TerminalCell{}) << "step " << step;
    EXPECT_EQ(terminal.cursor_visible, cursor_row != 23) << step;
    if (cursor_row != 23) {
      EXPECT_EQ(terminal.row, cursor_row < 23 ? cursor_row : cursor_row - 1) << step;
    }
    frame = RandomFrame(random, &frame, 1 + step % 30);
  }
}

TEST(TerminalPainter, SlidingTextIsMovedByTheTerminal) {
  std::mt19937 random(11);
  for (const bool cp437 : {false, true}) {
    TerminalStyle style;
    style.cp437 = cp437;
    style.synchronized = false;
    TerminalPainter painter(style);
    MiniTerminal terminal;
    terminal.cp437 = cp437;
    TerminalFrame frame;
    for (TerminalCell& cell : frame.cells) cell = {0xB1, 0xFF555555u, 0xFF000000u, false};  // a patterned frame
    for (int c = 20; c < 60; ++c) frame.at(21, c) = {static_cast<uint8_t>('a' + c % 26), 0xFFFFFFFFu, 0xFF000000u, false};
    std::string out;
    painter.Paint(frame, out);
    terminal.Feed(out);
    Slide(frame, 21, 20, 60, 1, random);
    out.clear();
    painter.Paint(frame, out);
    terminal.Feed(out);
    ExpectShows(terminal, frame, 0, 0, cp437 ? "cp437" : "utf-8");
    if (cp437) {
      // BBS clients may not know delete and insert characters: the text is written.
      EXPECT_EQ(out.find("\x1b[P"), std::string::npos);
      EXPECT_GE(out.size(), 40u);
    } else {
      // A move, a delete, a move, an insert and the one new cell with its colour: not
      // the 40 cells.
      EXPECT_NE(out.find("\x1b[P"), std::string::npos);
      EXPECT_NE(out.find("\x1b[@"), std::string::npos);
      EXPECT_LT(out.size(), 40u) << out;
    }
  }
}

TEST(TerminalPainter, NothingIsWrittenWhenNothingChanged) {
  std::mt19937 random(3);
  TerminalPainter painter(TerminalStyle{});
  const TerminalFrame frame = RandomFrame(random, nullptr, 0);
  std::string out;
  painter.Paint(frame, out);
  EXPECT_GT(out.size(), 2000u);
  out.clear();
  painter.Paint(frame, out);
  EXPECT_EQ(out, "");
}

TEST(TerminalPainter, OneChangedCellCostsAMoveAGlyphAndNoMore) {
  TerminalFrame frame;
  for (TerminalCell& cell : frame.cells) cell = {' ', 0xFFAAAAAAu, 0xFF000000u, false};
  TerminalStyle style;
  style.synchronized = false;
  TerminalPainter painter(style);
  std::string out;
  painter.Paint(frame, out);
  frame.at(12, 40).code = 'X';
  out.clear();
  painter.Paint(frame, out);
  EXPECT_EQ(out, "\x1b[13;41H\x1b[38;2;170;170;170mX");  // blanks never needed a foreground
  // Two changes close together on a row: the gap is written again rather than jumped;
  // the cursor is known to be just after the cell changed before, so a back space is
  // the whole move.
  frame.at(12, 40).code = 'Y';
  frame.at(12, 42).code = 'Z';
  out.clear();
  painter.Paint(frame, out);
  EXPECT_EQ(out, "\bY Z");
  // A blank's foreground, or a full block's background, is never seen: nothing to write.
  frame.at(3, 3).foreground = 0xFF00AA00u;
  frame.at(12, 41).blink = true;
  out.clear();
  painter.Paint(frame, out);
  EXPECT_EQ(out, "");
  frame.at(5, 5) = {0xDB, 0xFFAAAAAAu, 0xFF000000u, false};
  out.clear();
  painter.Paint(frame, out);
  frame.at(5, 5).background = 0xFF0000AAu;
  out.clear();
  painter.Paint(frame, out);
  EXPECT_EQ(out, "");
}

TEST(TerminalMoves, TheShortestMoveBetweenTwoCells) {
  struct Case {
    int from_row, from_column, to_row, to_column;
    bool modern;
    const char* move;
  };
  const Case cases[] = {
      {3, 4, 3, 4, true, ""},
      {-1, -1, 0, 0, true, "\x1b[H"},
      {-1, -1, 12, 40, true, "\x1b[13;41H"},
      {-1, -1, 12, 0, true, "\x1b[13H"},
      {-1, -1, 0, 9, true, "\x1b[;10H"},
      {5, 10, 5, 11, true, "\x1b[C"},
      {5, 10, 5, 70, true, "\x1b[60C"},
      {5, 10, 5, 8, true, "\b\b"},
      {5, 30, 5, 10, true, "\x1b[20D"},
      {5, 77, 5, 3, true, "\x1b[4G"},
      {5, 77, 5, 0, true, "\r"},
      {5, 10, 6, 10, true, "\n"},
      {5, 70, 7, 3, true, "\x1b[8;4H"},
      {5, 70, 6, 0, true, "\n\r"},
      {5, 10, 4, 10, true, "\x1bM"},
      {5, 10, 15, 10, true, "\x1b[10B"},
      {20, 10, 2, 10, true, "\x1b[3d"},
      {20, 50, 2, 10, true, "\x1b[3;11H"},
      // Classic moves only for a BBS client: no bare controls, no row or column numbers.
      {5, 10, 5, 8, false, "\x1b[2D"},
      {5, 77, 5, 0, false, "\x1b[6H"},
      {5, 77, 5, 75, false, "\x1b[2D"},
      {5, 10, 6, 10, false, "\x1b[B"},
      {5, 10, 4, 10, false, "\x1b[A"},
      {20, 10, 2, 10, false, "\x1b[18A"},
  };
  for (const Case& c : cases) {
    std::string out;
    const size_t length =
        host::CursorMove(c.from_row, c.from_column, c.to_row, c.to_column, host::CursorMoveRules{c.modern}, &out);
    EXPECT_EQ(out, c.move) << c.from_row << "," << c.from_column << " to " << c.to_row << "," << c.to_column;
    EXPECT_EQ(length, out.size());
    EXPECT_EQ(host::CursorMove(c.from_row, c.from_column, c.to_row, c.to_column, host::CursorMoveRules{c.modern},
                               nullptr),
              length);
  }
}

TEST(TerminalPainter, RawCodePage437NeverSendsCodesAClientActsOn) {
  TerminalStyle style;
  style.cp437 = true;
  style.synchronized = false;
  TerminalPainter painter(style);
  TerminalFrame frame;
  for (int i = 0; i < 80 * 25; ++i) frame.cells[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), 0xFFAAAAAAu, 0, false};
  std::string out;
  painter.Paint(frame, out);
  // Strip the escape sequences the painter itself writes; what is left are the glyphs.
  std::string glyphs;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\x1b') {
      while (i < out.size() && !std::isalpha(static_cast<unsigned char>(out[i])) && out[i] != '~') ++i;
      continue;
    }
    glyphs += out[i];
  }
  // No control code, DEL or 8-bit sequence introducer is left among the glyphs.
  for (const char c : glyphs) {
    const auto code = static_cast<uint8_t>(c);
    EXPECT_TRUE(code >= 0x20 && code != 0x7F && code != 0x90 && code != 0x98 && code != 0x9B && code != 0x9D &&
                code != 0x9E && code != 0x9F)
        << int(code);
  }
  EXPECT_EQ(glyphs.size(), 80u * 25u);
  MiniTerminal terminal;
  terminal.cp437 = true;
  terminal.Feed(out);
  EXPECT_EQ(terminal.at(0, 0x41).code, 0x41);
  EXPECT_EQ(terminal.at(0, 0x1B).code, '<');
  EXPECT_EQ(terminal.at(1, 0x7F - 80).code, '^');
  EXPECT_EQ(terminal.at(1, 0x9B - 80).code, 'c');
  EXPECT_EQ(terminal.at(0, 0x0E).code, 0xEB);
}

TEST(TerminalColours, DepthFromTheEnvironment) {
  EXPECT_EQ(host::ColourDepthFor("truecolor", "xterm"), ColourDepth::kTrueColour);
  EXPECT_EQ(host::ColourDepthFor("24bit", nullptr), ColourDepth::kTrueColour);
  EXPECT_EQ(host::ColourDepthFor(nullptr, "xterm-256color"), ColourDepth::k256);
  EXPECT_EQ(host::ColourDepthFor("", "screen-256color"), ColourDepth::k256);
  EXPECT_EQ(host::ColourDepthFor(nullptr, "ansi"), ColourDepth::k16);
  EXPECT_EQ(host::ColourDepthFor(nullptr, nullptr), ColourDepth::k16);
}

TEST(TerminalColours, NearestColourAtEachDepth) {
  struct Case {
    uint32_t rgb;
    ColourDepth depth;
    bool background;
    const char* parameters;
  };
  const Case cases[] = {
      {0xFF0000AA, ColourDepth::k16, false, "34"},   // PC blue is ANSI 4
      {0xFFAA5500, ColourDepth::k16, true, "43"},    // brown
      {0xFFFFFF55, ColourDepth::k16, false, "93"},   // yellow
      {0xFF5555FF, ColourDepth::k16, true, "104"},   // light blue background
      {0xFF0000B0, ColourDepth::k16, false, "34"},   // a faded blue is still blue
      {0xFFFF0000, ColourDepth::k256, false, "38;5;196"},
      {0xFF808080, ColourDepth::k256, true, "48;5;244"},
      {0xFF00AA00, ColourDepth::k256, false, "38;5;34"},
      {0xFF102030, ColourDepth::kTrueColour, false, "38;2;16;32;48"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::ColourParameters(c.rgb, c.depth, c.background), c.parameters) << std::hex << c.rgb;
}

}  // namespace
