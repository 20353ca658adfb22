#include "host/terminal/painter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "device/cp437.h"
#include "host/terminal/moves.h"

namespace host {

namespace {

constexpr int kColumns = device::kTextColumns;
constexpr int kRows = device::kTextRows;
constexpr size_t kSynchronizeFrom = 256;  // bytes

uint32_t Red(uint32_t rgb) { return rgb >> 16 & 0xFF; }
uint32_t Green(uint32_t rgb) { return rgb >> 8 & 0xFF; }
uint32_t Blue(uint32_t rgb) { return rgb & 0xFF; }

uint32_t Distance(uint32_t a, uint32_t b) {
  const int dr = static_cast<int>(Red(a)) - static_cast<int>(Red(b));
  const int dg = static_cast<int>(Green(a)) - static_cast<int>(Green(b));
  const int db = static_cast<int>(Blue(a)) - static_cast<int>(Blue(b));
  return static_cast<uint32_t>(dr * dr * 3 + dg * dg * 4 + db * db * 2);
}

// The nearest xterm 256-colour entry from the 6x6x6 cube (16-231) or the grey ramp
// (232-255); 0-15 are left out because terminals theme them.
int Nearest256(uint32_t rgb) {
  static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
  const auto level = [](uint32_t v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(kLevels[i] - static_cast<int>(v)) < std::abs(kLevels[best] - static_cast<int>(v))) best = i;
    return best;
  };
  const int r = level(Red(rgb)), g = level(Green(rgb)), b = level(Blue(rgb));
  const uint32_t cube = 0xFF000000u | static_cast<uint32_t>(kLevels[r]) << 16 |
                        static_cast<uint32_t>(kLevels[g]) << 8 | static_cast<uint32_t>(kLevels[b]);
  const uint32_t mean = (Red(rgb) + Green(rgb) + Blue(rgb)) / 3;
  const int grey_step = mean < 8 ? 0 : std::min(23, static_cast<int>((mean - 8 + 5) / 10));
  const uint32_t grey_value = static_cast<uint32_t>(8 + 10 * grey_step);
  const uint32_t grey = 0xFF000000u | grey_value << 16 | grey_value << 8 | grey_value;
  return Distance(rgb, grey) < Distance(rgb, cube) ? 232 + grey_step : 16 + 36 * r + 6 * g + b;
}

// The 16 text colours as the VGA's power-on DAC has them, in PC order.
constexpr std::array<uint32_t, 16> kPcColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// PC colour number to ANSI colour number (blue and red swap places).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int Nearest16(uint32_t rgb) {
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (Distance(rgb, kPcColours[static_cast<size_t>(i)]) < Distance(rgb, kPcColours[static_cast<size_t>(best)]))
      best = i;
  return best;
}

// Cells holding codes a terminal may act on go out as a look-alike it shows: every code
// 00h-1Fh and 7Fh, and the bytes that start an escape sequence in 8-bit terminals (90h DCS,
// 98h SOS, 9Bh CSI, 9Dh OSC, 9Eh PM, 9Fh APC), so file contents on the screen can never
// become a control sequence. Each look-alike is a printable code page 437 character.
constexpr std::array<uint8_t, 32> kControlLookAlikes = {
    ' ',  'o',  'O',  'v',  '*',  '*',  '*',  0xF9,  // 00h-07h: blank, smileys, suits, bullet
    0xDB, 'o',  0xDB, 'o',  '+',  0xEB, 0xEB, '*',   // 08h-0Fh: inverse bullet, circles, gender, notes, sun
    '>',  '<',  '|',  '!',  'P',  'S',  0xDC, '|',   // 10h-17h: triangles, arrows, pilcrow, section, bar
    '^',  'v',  '>',  '<',  0xC0, '-',  '^',  'v',   // 18h-1Fh: arrows, right angle, triangles
};

uint8_t SafeCp437(uint8_t code) {
  if (code < 0x20) return kControlLookAlikes[code];
  switch (code) {
    case 0x7F: return '^';  // house
    case 0x90: return 'E';  // É
    case 0x98: return 'y';  // ÿ
    case 0x9B: return 'c';  // ¢
    case 0x9D: return 'Y';  // ¥
    case 0x9E: return 'P';  // ₧
    case 0x9F: return 'f';  // ƒ
    default: return code;
  }
}

}  // namespace

ColourDepth ColourDepthFor(const char* colorterm, const char* term) {
  if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::kTrueColour;
  if (term && std::strstr(term, "256color")) return ColourDepth::k256;
  return ColourDepth::k16;
}

ColourDepth FewerColours(ColourDepth a, ColourDepth b) {
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;  // the enum runs from the most colours
}

std::string ColourParameters(uint32_t rgb, ColourDepth depth, bool background) {
  std::string p;
  switch (depth) {
    case ColourDepth::kTrueColour:
      p = background ? "48;2;" : "38;2;";
      p += std::to_string(Red(rgb)) + ";" + std::to_string(Green(rgb)) + ";" + std::to_string(Blue(rgb));
      break;
    case ColourDepth::k256:
      p = (background ? "48;5;" : "38;5;") + std::to_string(Nearest256(rgb));
      break;
    case ColourDepth::k16: {
      const int pc = Nearest16(rgb);
      const int base = (pc >= 8 ? (background ? 100 : 90) : (background ? 40 : 30));
      p = std::to_string(base + kAnsiOfPc[pc & 7]);
      break;
    }
    case ColourDepth::k8: {  // bright foregrounds in bold; no bright backgrounds
      const int pc = Nearest16(rgb);
      if (background) p = std::to_string(40 + kAnsiOfPc[pc & 7]);
      else p = std::string(pc >= 8 ? "1;" : "22;") + std::to_string(30 + kAnsiOfPc[pc & 7]);
      break;
    }
  }
  return p;
}

void AppendGlyph(std::string& out, uint8_t code, bool cp437) {
  if (cp437) out += static_cast<char>(SafeCp437(code));
  else device::AppendUtf8(out, device::Cp437ToUnicode(code));
}

void TerminalPainter::SetOrigin(int row, int column) {
  if (row == origin_row_ && column == origin_column_) return;
  origin_row_ = row;
  origin_column_ = column;
  valid_ = false;
}

void TerminalPainter::SetRows(int rows) {
  rows = std::clamp(rows, 1, kRows);
  if (rows == rows_) return;
  rows_ = rows;
  valid_ = false;
}

namespace {
// Glyphs whose look does not depend on the foreground (blanks) or the background (the
// full block): a change of that colour alone needs no redraw.
bool Blank(uint8_t code) { return code == 0x00 || code == 0x20 || code == 0xFF; }
bool Solid(uint8_t code) { return code == 0xDB; }
}  // namespace

bool LooksTheSame(const TerminalCell& a, const TerminalCell& b, bool blink_shown) {
  if (Blank(a.code) || Blank(b.code)) return Blank(a.code) && Blank(b.code) && a.background == b.background;
  if (a.code != b.code || a.foreground != b.foreground) return false;
  if (blink_shown && a.blink != b.blink) return false;
  return Solid(a.code) || a.background == b.background;
}

bool TerminalPainter::SameColours(const TerminalCell& cell) const {
  if (!colours_known_) return false;
  const bool blink = cell.blink && style_.blink;
  if (!Blank(cell.code) && (cell.foreground != colours_.foreground || blink != colours_.blink)) return false;
  return Solid(cell.code) || cell.background == colours_.background;
}

namespace {
// What the terminal has after SGR 0: its own default colours, which are not known.
TerminalCell DefaultColours() {
  TerminalCell defaults;
  defaults.foreground = defaults.background = 0xFFFFFFFFu;
  return defaults;
}
}  // namespace

std::string TerminalPainter::ColourChange(const TerminalCell& cell) const {
  if (SameColours(cell)) return {};
  const bool blink = cell.blink && style_.blink;
  std::string parameters;
  const auto add = [&](const std::string& p) {
    if (!parameters.empty()) parameters += ';';
    parameters += p;
  };
  TerminalCell now = colours_;
  if (!colours_known_) {
    add("0");
    now = DefaultColours();
  }
  if (!Blank(cell.code)) {
    if (blink != now.blink) add(blink ? "5" : "25");
    if (cell.foreground != now.foreground) add(ColourParameters(cell.foreground, style_.depth, false));
  }
  if (!Solid(cell.code) && cell.background != now.background)
    add(ColourParameters(cell.background, style_.depth, true));
  return "\x1b[" + parameters + "m";
}

void TerminalPainter::SetColours(const TerminalCell& cell, std::string& out) {
  if (SameColours(cell)) return;
  out += ColourChange(cell);
  if (!colours_known_) colours_ = DefaultColours();
  if (!Blank(cell.code)) {
    colours_.blink = cell.blink && style_.blink;
    colours_.foreground = cell.foreground;
  }
  if (!Solid(cell.code)) colours_.background = cell.background;
  colours_known_ = true;
}

namespace {
// Writing a few unchanged cells again can be shorter than moving over them; past this
// many a counted move is always shorter.
constexpr int kMostRewritten = 5;
// Text that slides left along a row (the ticker) by up to this many cells is moved by
// the terminal: delete characters where it starts, insert as many where it ends.
constexpr int kMostShifted = 3;
// Fewer bytes than this to write again never pay for a slide's moves and sequences.
constexpr size_t kLeastSlid = 12;
// A cell the terminal has but whose colours are not known (left by a delete or insert
// of characters): it never looks like any cell of a frame.
constexpr TerminalCell kUnknownCell = {0x20, 0, 1, false};
}  // namespace

size_t TerminalPainter::MoveTo(int row, int column, const TerminalFrame& frame, std::string* out) {
  if (row == row_ && column == column_) return 0;
  const CursorMoveRules rules{.modern = ModernMoves()};
  const int from_row = row_ >= 0 ? origin_row_ + row_ : -1;
  const int from_column = column_ >= 0 ? origin_column_ + column_ : -1;
  size_t length = CursorMove(from_row, from_column, origin_row_ + row, origin_column_ + column, rules, nullptr);
  // Writing the unchanged cells between again, when they have the current colours.
  std::string again;
  if (row == row_ && column_ >= 0 && column > column_ && column - column_ <= kMostRewritten) {
    bool same = true;
    for (int c = column_; c < column && same; ++c) {
      same = SameColours(frame.at(row, c));
      AppendGlyph(again, style_.glyphs[frame.at(row, c).code], style_.cp437);
    }
    if (!same) again.clear();
  }
  const bool rewrite = !again.empty() && again.size() <= length;
  if (rewrite) length = again.size();
  if (!out) return length;
  if (rewrite) *out += again;
  else CursorMove(from_row, from_column, origin_row_ + row, origin_column_ + column, rules, out);
  row_ = row;
  column_ = column;
  return length;
}

void TerminalPainter::PaintRun(int row, int first, int end, const TerminalFrame& frame, std::string& out) {
  MoveTo(row, first, frame, &out);
  for (int column = first; column < end; ++column) {
    const TerminalCell& cell = frame.at(row, column);
    SetColours(cell, out);
    AppendGlyph(out, style_.glyphs[cell.code], style_.cp437);
  }
  // After the last column the cursor waits at the edge (autowrap is off): unknown.
  column_ = end < kColumns ? end : -1;
  row_ = column_ < 0 ? -1 : row;
}

void TerminalPainter::ShiftRow(int row, const TerminalFrame& frame, std::string& out) {
  const auto same = [&](int column, int shown_column) {
    return LooksTheSame(frame.at(row, column), shown_.at(row, shown_column), style_.blink);
  };
  // Bytes of the glyphs that differ: a slide is worth it only when there are many.
  std::array<uint8_t, kColumns> changed_bytes = {};
  size_t changed_in_row = 0;
  for (int column = 0; column < kColumns; ++column) {
    if (same(column, column)) continue;
    changed_bytes[static_cast<size_t>(column)] =
        static_cast<uint8_t>(device::Utf8Length(device::Cp437ToUnicode(frame.at(row, column).code)));
    changed_in_row += changed_bytes[static_cast<size_t>(column)];
  }
  if (changed_in_row < kLeastSlid) return;
  // The best slide: the cells [first, end) of the frame are the shown ones k to the right,
  // and writing the changed ones among them would cost more than the slide.
  int best_first = 0, best_end = 0, best_k = 0;
  size_t best_saving = 0;
  for (int k = 1; k <= kMostShifted; ++k) {
    for (int column = 0; column + k < kColumns;) {
      if (!same(column, column + k)) {
        ++column;
        continue;
      }
      const int first = column;
      size_t changed = 0;
      for (; column + k < kColumns && same(column, column + k); ++column)
        changed += changed_bytes[static_cast<size_t>(column)];
      if (changed < kLeastSlid) continue;
      // The slide costs two moves and two sequences, and leaves k cells to write.
      const size_t sequence = k > 1 ? 4 : 3;
      const size_t cost = MoveTo(row, first, frame, nullptr) + sequence +
                          CursorMove(0, first, 0, column, CursorMoveRules{}, nullptr) + sequence +
                          static_cast<size_t>(k);
      if (changed > cost && changed - cost > best_saving) {
        best_saving = changed - cost;
        best_first = first;
        best_end = column;
        best_k = k;
      }
    }
  }
  if (best_k == 0) return;
  const std::string count = best_k > 1 ? std::to_string(best_k) : std::string();
  // Deleting k characters at first pulls the rest of the terminal's row left; inserting
  // k at end pushes what lies past the text back where it was. The terminal fills the
  // k cells opened at end with blanks of a colour it chooses.
  MoveTo(row, best_first, frame, &out);
  out += "\x1b[" + count + "P";
  MoveTo(row, best_end, frame, &out);
  out += "\x1b[" + count + "@";
  for (int column = best_first; column < best_end; ++column) shown_.at(row, column) = shown_.at(row, column + best_k);
  for (int column = best_end; column < std::min(kColumns, best_end + best_k); ++column)
    shown_.at(row, column) = kUnknownCell;
}

void TerminalPainter::Paint(const TerminalFrame& frame, std::string& out) {
  const size_t begin = out.size();
  const size_t body = out.size();
  if (!valid_) {
    colours_known_ = false;
    row_ = column_ = -1;
  }
  if (valid_ && ModernMoves())
    for (int row = 0; row < rows_; ++row) ShiftRow(row, frame, out);
  for (int row = 0; row < rows_; ++row) {
    // Runs of changed cells, each painted in turn.
    for (int column = 0; column < kColumns;) {
      if (valid_ && LooksTheSame(frame.at(row, column), shown_.at(row, column), style_.blink)) {
        ++column;
        continue;
      }
      const int first = column;
      while (column < kColumns &&
             !(valid_ && LooksTheSame(frame.at(row, column), shown_.at(row, column), style_.blink)))
        ++column;
      PaintRun(row, first, column, frame, out);
    }
  }
  const bool was_valid = valid_;
  if (frame.cursor_shown && frame.cursor_row < rows_) {
    if (!was_valid || frame.cursor_row != shown_.cursor_row || frame.cursor_column != shown_.cursor_column ||
        out.size() > body || !cursor_visible_)
      MoveTo(frame.cursor_row, frame.cursor_column, frame, &out);
    if (!cursor_visible_ || !was_valid) out += "\x1b[?25h";
    cursor_visible_ = true;
    // The VGA's cursor blinks: a blinking block (1) or a blinking underline (3).
    const int shape = frame.cursor_block ? 1 : 3;
    if (style_.cursor_shape && shape != cursor_shape_) {
      out += "\x1b[" + std::to_string(shape) + " q";
      cursor_shape_ = shape;
    }
  } else if (cursor_visible_ || !was_valid) {
    out += "\x1b[?25l";
    cursor_visible_ = false;
  }
  shown_ = frame;
  valid_ = true;
  if (out.size() == body) return;  // nothing changed
  // A small update goes out in one write, which the terminal takes in at once; a larger
  // one is held back by the terminal until it is complete.
  if (style_.synchronized && out.size() - begin > kSynchronizeFrom) {
    out.insert(begin, "\x1b[?2026h");
    out += "\x1b[?2026l";
  }
}

}  // namespace host
