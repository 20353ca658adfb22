#include "host/terminal_painter.h"

#include <gtest/gtest.h>

#include <random>

#include "device/cp437.h"
#include "host/rasterizer.h"

namespace {

using host::ColourDepth;
using host::TerminalCell;
using host::TerminalFrame;
using host::TerminalPainter;
using host::TerminalStyle;

// Just enough of a terminal to replay what the painter writes: cursor moves (CUP, CHA,
// CUF, CUD), 24-bit SGR colours and blink, cursor visibility, no autowrap, UTF-8 or raw
// code page 437 glyphs. Anything else fails the test.
struct MiniTerminal {
  static constexpr int kWidth = 100, kHeight = 30;
  bool cp437 = false;
  std::array<TerminalCell, kWidth * kHeight> cells = {};
  int row = 0, column = 0;
  TerminalCell pen;
  bool cursor_visible = true;
  int cursor_shape = 0;

  TerminalCell& at(int r, int c) { return cells[static_cast<size_t>(r * kWidth + c)]; }

  void Sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      if (p[i] == 0) pen = TerminalCell{};
      else if (p[i] == 5) pen.blink = true;
      else if (p[i] == 25) pen.blink = false;
      else if ((p[i] == 38 || p[i] == 48) && i + 4 < p.size() + 0 && p[i + 1] == 2) {
        const uint32_t rgb = 0xFF000000u | static_cast<uint32_t>(p[i + 2]) << 16 |
                             static_cast<uint32_t>(p[i + 3]) << 8 | static_cast<uint32_t>(p[i + 4]);
        (p[i] == 38 ? pen.foreground : pen.background) = rgb;
        i += 4;
      } else {
        ADD_FAILURE() << "SGR " << p[i];
      }
    }
  }

  void Feed(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[');
        size_t j = i + 2;
        bool private_mode = false;
        if (bytes[j] == '?') {
          private_mode = true;
          ++j;
        }
        std::vector<int> p(1, 0);
        bool any = false;
        for (; j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';'); ++j) {
          if (bytes[j] == ';') p.push_back(0);
          else p.back() = p.back() * 10 + (bytes[j] - '0');
          any = true;
        }
        ASSERT_LT(j, bytes.size());
        if (bytes[j] == ' ') {  // DECSCUSR: the cursor's shape
          ASSERT_EQ(bytes[j + 1], 'q');
          cursor_shape = p[0];
          i = j + 2;
          continue;
        }
        const char final = bytes[j];
        i = j + 1;
        const int n = any && p[0] > 0 ? p[0] : 1;
        if (private_mode) {
          ASSERT_TRUE(final == 'h' || final == 'l');
          if (p[0] == 25) cursor_visible = final == 'h';
          else ASSERT_EQ(p[0], 2026);
        } else if (final == 'H') {
          row = n - 1;
          column = (p.size() > 1 && p[1] > 0 ? p[1] : 1) - 1;
        } else if (final == 'G') {
          column = n - 1;
        } else if (final == 'C') {
          column += n;
        } else if (final == 'B') {
          row += n;
        } else if (final == 'm') {
          Sgr(p);
        } else {
          FAIL() << "sequence ending " << final;
        }
        continue;
      }
      uint8_t code = 0;
      if (cp437) {
        code = static_cast<uint8_t>(bytes[i++]);
      } else {
        const int found = device::UnicodeToCp437(device::DecodeUtf8(bytes, i));
        code = static_cast<uint8_t>(found < 0 ? 0 : found);
      }
      ASSERT_LT(column, kWidth) << "a glyph past the edge";
      TerminalCell& cell = at(row, column);
      cell = pen;
      cell.code = code;
      if (column < kWidth - 1) ++column;  // no autowrap: the cursor stays at the edge
    }
  }
};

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

void ExpectShows(MiniTerminal& t, const TerminalFrame& frame, int origin_row, int origin_column, const char* what) {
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
  // the cursor is known to be on this row, so only the column is set.
  frame.at(12, 40).code = 'Y';
  frame.at(12, 42).code = 'Z';
  out.clear();
  painter.Paint(frame, out);
  EXPECT_EQ(out, "\x1b[41GY Z");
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
