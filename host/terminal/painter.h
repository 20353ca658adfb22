// Brings a terminal from the frame it shows to the next one with as few bytes as it
// can: only the cells whose look changed, the shortest cursor moves, colour changes only
// where a colour that shows changes, larger updates inside synchronized output so that
// no half frame is seen.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "host/terminal/frame.h"

namespace host {

enum class ColourDepth { kTrueColour, k256, k16, k8 };  // k8: eight colours, bold for the bright ones

struct TerminalStyle {
  ColourDepth depth = ColourDepth::kTrueColour;
  bool cp437 = false;   // raw code page 437 bytes instead of UTF-8
  // The cursor moved by the classic ANSI sequences alone (CUP, CUU, CUD, CUF, CUB), with no
  // bare controls and no slides: a BBS client (with cp437), a console that draws the
  // sequences itself.
  bool plain_moves = false;
  bool blink = true;    // the blink attribute, or blinking text shown steady
  bool synchronized = true;  // wrap larger updates in synchronized output (mode 2026)
  bool cursor_shape = true;  // set the cursor's shape (DECSCUSR): blinking block or underline
  // The glyph each code is shown as (the Linux console's font may lack some): identity
  // unless set.
  std::array<uint8_t, 256> glyphs = IdentityGlyphs();
  static constexpr std::array<uint8_t, 256> IdentityGlyphs() {
    std::array<uint8_t, 256> identity{};
    for (int i = 0; i < 256; ++i) identity[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return identity;
  }
};

// The colour depth a terminal says it has: COLORTERM truecolor/24bit, TERM *256color*.
ColourDepth ColourDepthFor(const char* colorterm, const char* term);
// The smaller of two depths.
ColourDepth FewerColours(ColourDepth a, ColourDepth b);

// SGR colour parameters for an RGB colour at a depth ("38;2;r;g;b", "38;5;n", "31", ...).
std::string ColourParameters(uint32_t rgb, ColourDepth depth, bool background);

// The bytes that show a cell's glyph.
void AppendGlyph(std::string& out, uint8_t code, bool cp437);

// Two cells look alike on a terminal: a blank's foreground and blink are never seen, nor
// the full block's background.
bool LooksTheSame(const TerminalCell& a, const TerminalCell& b, bool blink_shown);

class TerminalPainter {
 public:
  explicit TerminalPainter(TerminalStyle style) : style_(style) {}
  // The 80 x 25 screen's top-left corner on the terminal (0-based).
  void SetOrigin(int row, int column);
  // The frame's rows the terminal shows, from the top: 25, or 24 on a terminal of 24 rows
  // (the frame has a row left out); the cursor below them is not shown.
  void SetRows(int rows);
  // The terminal's screen was cleared or is unknown: the next Paint draws every cell.
  void Invalidate() { valid_ = false; }
  // The terminal turned out to have more colours than it claimed: every cell again.
  void SetColourDepth(ColourDepth depth) {
    if (depth == style_.depth) return;
    style_.depth = depth;
    colours_known_ = false;
    valid_ = false;
  }
  // Appends what changes the terminal from the last frame to this one (nothing when
  // nothing changed).
  void Paint(const TerminalFrame& frame, std::string& out);

 private:
  // Moves the cursor (the shortest way, or over unchanged cells by writing them again)
  // and returns the bytes it takes; with no out only says how many it would take.
  size_t MoveTo(int row, int column, const TerminalFrame& frame, std::string* out);
  // The terminal takes more than the classic moves: bare controls, slides (not a BBS
  // client, nor a console with plain_moves).
  bool ModernMoves() const { return !style_.cp437 && !style_.plain_moves; }
  // Writes the cells [first, end) of a row.
  void PaintRun(int row, int first, int end, const TerminalFrame& frame, std::string& out);
  // Slides text that moved left along the row with the terminal's delete and insert
  // characters, when that is shorter than writing it again; the cells shown follow.
  void ShiftRow(int row, const TerminalFrame& frame, std::string& out);
  // The SGR sequence that gives the cell its colours (empty when they are set already).
  std::string ColourChange(const TerminalCell& cell) const;
  void SetColours(const TerminalCell& cell, std::string& out);
  // The terminal's present colours draw the cell as it should look.
  bool SameColours(const TerminalCell& cell) const;

  TerminalStyle style_;
  TerminalFrame shown_;
  bool valid_ = false;
  int origin_row_ = 0, origin_column_ = 0;
  int rows_ = device::kTextRows;
  // What the terminal has now: cursor (screen cells, -1 unknown), colours, cursor shown.
  int row_ = -1, column_ = -1;
  bool colours_known_ = false;
  TerminalCell colours_;
  bool cursor_visible_ = false;
  int cursor_shape_ = -1;  // the DECSCUSR shape set, -1 none yet
};

}  // namespace host
