#include "host/terminal/moves.h"

#include <array>

namespace host {

namespace {

// The bytes of a move, built on the stack: a move is never longer than a few dozen.
struct Bytes {
  std::array<char, 32> data = {};
  size_t size = 0;
  void Add(char c) { data[size++] = c; }
  void Add(const char* s) {
    while (*s) Add(*s++);
  }
  void Number(int n) {
    if (n >= 10) Number(n / 10);
    Add(static_cast<char>('0' + n % 10));
  }
  // CSI n final, the count left out when it is 1 (the default).
  void Count(int n, char final) {
    Add("\x1b[");
    if (n != 1) Number(n);
    Add(final);
  }
};

enum class Vertical { kNone, kDown, kUp, kLineFeeds, kReverseIndex, kRowNumber };
enum class Horizontal { kNone, kForward, kBack, kBackSpaces, kReturn, kColumnNumber };

// Up to this many bare controls in a row are worth it against a counted move.
constexpr int kMostControls = 4;

// Each move, described once: whether it can take the cursor there, and its bytes. A
// move's cost is the count of its bytes. rows and columns are the distances (to - from).
bool CanMove(Vertical v, int rows, CursorMoveRules rules) {
  switch (v) {
    case Vertical::kNone: return rows == 0;
    case Vertical::kDown: return rows > 0;
    case Vertical::kUp: return rows < 0;
    case Vertical::kLineFeeds: return rules.modern && rows > 0 && rows <= kMostControls;
    case Vertical::kReverseIndex: return rules.modern && rows == -1;
    case Vertical::kRowNumber: return rules.modern && rows != 0;
  }
  return false;
}

void Spell(Vertical v, int rows, int to_row, Bytes& b) {
  switch (v) {
    case Vertical::kNone: break;
    case Vertical::kDown: b.Count(rows, 'B'); break;
    case Vertical::kUp: b.Count(-rows, 'A'); break;
    case Vertical::kLineFeeds: for (int i = 0; i < rows; ++i) b.Add('\n'); break;
    case Vertical::kReverseIndex: b.Add("\x1bM"); break;
    case Vertical::kRowNumber: b.Count(to_row + 1, 'd'); break;
  }
}

bool CanMove(Horizontal h, int columns, CursorMoveRules rules) {
  switch (h) {
    case Horizontal::kNone: return columns == 0;
    case Horizontal::kForward: return columns > 0;
    case Horizontal::kBack: return columns < 0;
    case Horizontal::kBackSpaces: return rules.modern && columns < 0 && -columns <= kMostControls;
    case Horizontal::kReturn: return rules.modern && columns != 0;
    case Horizontal::kColumnNumber: return rules.modern && columns != 0;
  }
  return false;
}

void Spell(Horizontal h, int columns, int to_column, Bytes& b) {
  switch (h) {
    case Horizontal::kNone: break;
    case Horizontal::kForward: b.Count(columns, 'C'); break;
    case Horizontal::kBack: b.Count(-columns, 'D'); break;
    case Horizontal::kBackSpaces: for (int i = 0; i < -columns; ++i) b.Add('\b'); break;
    case Horizontal::kReturn:  // to the first column, then on
      b.Add('\r');
      if (to_column > 0) b.Count(to_column, 'C');
      break;
    case Horizontal::kColumnNumber: b.Count(to_column + 1, 'G'); break;
  }
}

// The absolute position: CSI row ; column H, each left out when 1.
void SpellPosition(int to_row, int to_column, Bytes& b) {
  b.Add("\x1b[");
  if (to_row > 0) b.Number(to_row + 1);
  if (to_column > 0) {
    b.Add(';');
    b.Number(to_column + 1);
  }
  b.Add('H');
}

// The moves tried, in order: of two as short, the earlier is taken.
constexpr Vertical kVerticals[] = {Vertical::kNone, Vertical::kDown, Vertical::kUp, Vertical::kLineFeeds,
                                   Vertical::kReverseIndex, Vertical::kRowNumber};
constexpr Horizontal kHorizontals[] = {Horizontal::kNone, Horizontal::kForward, Horizontal::kBack,
                                       Horizontal::kBackSpaces, Horizontal::kReturn, Horizontal::kColumnNumber};

}  // namespace

size_t CursorMove(int from_row, int from_column, int to_row, int to_column, CursorMoveRules rules,
                  std::string* out) {
  if (from_row == to_row && from_column == to_column) return 0;
  Bytes best;
  SpellPosition(to_row, to_column, best);
  if (from_row >= 0 && from_column >= 0) {
    // A move up or down keeps the column: the two parts are spelled apart and joined.
    const int rows = to_row - from_row, columns = to_column - from_column;
    std::array<Bytes, std::size(kVerticals)> verticals;
    std::array<Bytes, std::size(kHorizontals)> horizontals;
    size_t vertical_count = 0, horizontal_count = 0;
    for (Vertical v : kVerticals)
      if (CanMove(v, rows, rules)) Spell(v, rows, to_row, verticals[vertical_count++]);
    for (Horizontal h : kHorizontals)
      if (CanMove(h, columns, rules)) Spell(h, columns, to_column, horizontals[horizontal_count++]);
    const Bytes* best_vertical = nullptr;
    const Bytes* best_horizontal = nullptr;
    size_t best_length = best.size;
    for (size_t v = 0; v < vertical_count; ++v)
      for (size_t h = 0; h < horizontal_count; ++h)
        if (verticals[v].size + horizontals[h].size < best_length) {
          best_length = verticals[v].size + horizontals[h].size;
          best_vertical = &verticals[v];
          best_horizontal = &horizontals[h];
        }
    if (best_vertical) {
      if (out) {
        out->append(best_vertical->data.data(), best_vertical->size);
        out->append(best_horizontal->data.data(), best_horizontal->size);
      }
      return best_length;
    }
  }
  if (out) out->append(best.data.data(), best.size);
  return best.size;
}

}  // namespace host
