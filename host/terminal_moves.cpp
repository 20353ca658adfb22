#include "host/terminal_moves.h"

namespace host {

namespace {

size_t Digits(int n) {
  size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// CSI n final, the count left out when it is 1 (the default).
size_t CountLength(int n) { return n == 1 ? 3 : 3 + Digits(n); }
void AppendCount(std::string& out, int n, char final) {
  out += "\x1b[";
  if (n != 1) out += std::to_string(n);
  out += final;
}

enum class Vertical { kNone, kLineFeeds, kDown, kUp, kReverseIndex, kRowNumber };
enum class Horizontal { kNone, kForward, kBack, kBackSpaces, kReturn, kColumnNumber };

struct Move {
  bool absolute = false;
  Vertical vertical = Vertical::kNone;
  Horizontal horizontal = Horizontal::kNone;
  int forward_after_return = 0;  // with kReturn: then this many cells on
  size_t length = 0;
};

// Up to this many bare controls in a row are worth it against a counted move.
constexpr int kMostControls = 4;

}  // namespace

size_t CursorMove(int from_row, int from_column, int to_row, int to_column, CursorMoveRules rules,
                  std::string* out) {
  if (from_row == to_row && from_column == to_column) return 0;
  // The absolute position: CSI row ; column H, each left out when 1.
  Move best;
  best.absolute = true;
  best.length = 3 + (to_row > 0 ? Digits(to_row + 1) : 0) + (to_column > 0 ? 1 + Digits(to_column + 1) : 0);

  if (from_row >= 0 && from_column >= 0) {
    const int rows = to_row - from_row;
    const int columns = to_column - from_column;
    struct Option {
      size_t length;
      int kind;
    };
    // Moves between rows keep the column.
    Option vertical[4] = {};
    int vertical_count = 0;
    if (rows == 0) {
      vertical[vertical_count++] = {0, static_cast<int>(Vertical::kNone)};
    } else {
      if (rows > 0) vertical[vertical_count++] = {CountLength(rows), static_cast<int>(Vertical::kDown)};
      else vertical[vertical_count++] = {CountLength(-rows), static_cast<int>(Vertical::kUp)};
      if (rules.modern) {
        if (rows > 0 && rows <= kMostControls)
          vertical[vertical_count++] = {static_cast<size_t>(rows), static_cast<int>(Vertical::kLineFeeds)};
        if (rows == -1) vertical[vertical_count++] = {2, static_cast<int>(Vertical::kReverseIndex)};
        vertical[vertical_count++] = {to_row > 0 ? 3 + Digits(to_row + 1) : 3, static_cast<int>(Vertical::kRowNumber)};
      }
    }
    Option horizontal[5] = {};
    int horizontal_count = 0;
    if (columns == 0) horizontal[horizontal_count++] = {0, static_cast<int>(Horizontal::kNone)};
    else if (columns > 0) horizontal[horizontal_count++] = {CountLength(columns), static_cast<int>(Horizontal::kForward)};
    else horizontal[horizontal_count++] = {CountLength(-columns), static_cast<int>(Horizontal::kBack)};
    if (columns < 0 && -columns <= kMostControls && rules.modern)
      horizontal[horizontal_count++] = {static_cast<size_t>(-columns), static_cast<int>(Horizontal::kBackSpaces)};
    if (columns != 0 && rules.modern)
      horizontal[horizontal_count++] = {1 + (to_column > 0 ? CountLength(to_column) : 0),
                                        static_cast<int>(Horizontal::kReturn)};
    if (columns != 0 && rules.modern)
      horizontal[horizontal_count++] = {to_column > 0 ? 3 + Digits(to_column + 1) : 3,
                                        static_cast<int>(Horizontal::kColumnNumber)};
    for (int v = 0; v < vertical_count; ++v)
      for (int h = 0; h < horizontal_count; ++h) {
        const size_t length = vertical[v].length + horizontal[h].length;
        if (length >= best.length) continue;
        best = Move{};
        best.vertical = static_cast<Vertical>(vertical[v].kind);
        best.horizontal = static_cast<Horizontal>(horizontal[h].kind);
        best.forward_after_return = to_column;
        best.length = length;
      }
  }
  if (!out) return best.length;

  if (best.absolute) {
    *out += "\x1b[";
    if (to_row > 0) *out += std::to_string(to_row + 1);
    if (to_column > 0) {
      *out += ';';
      *out += std::to_string(to_column + 1);
    }
    *out += 'H';
    return best.length;
  }
  const int rows = to_row - from_row;
  switch (best.vertical) {
    case Vertical::kNone: break;
    case Vertical::kLineFeeds: out->append(static_cast<size_t>(rows), '\n'); break;
    case Vertical::kDown: AppendCount(*out, rows, 'B'); break;
    case Vertical::kUp: AppendCount(*out, -rows, 'A'); break;
    case Vertical::kReverseIndex: *out += "\x1bM"; break;
    case Vertical::kRowNumber: AppendCount(*out, to_row + 1, 'd'); break;
  }
  const int columns = to_column - from_column;
  switch (best.horizontal) {
    case Horizontal::kNone: break;
    case Horizontal::kForward: AppendCount(*out, columns, 'C'); break;
    case Horizontal::kBack: AppendCount(*out, -columns, 'D'); break;
    case Horizontal::kBackSpaces: out->append(static_cast<size_t>(-columns), '\b'); break;
    case Horizontal::kReturn:
      *out += '\r';
      if (best.forward_after_return > 0) AppendCount(*out, best.forward_after_return, 'C');
      break;
    case Horizontal::kColumnNumber: AppendCount(*out, to_column + 1, 'G'); break;
  }
  return best.length;
}

}  // namespace host
