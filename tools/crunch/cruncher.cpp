// Shortest crunching by dynamic programming over (cell, attribute): before each cell
// the attribute may change by up to three codes (foreground, background, blink), and
// each step writes a literal character, a blank run or a character run in the current
// attribute. The attribute carries across lines, so the whole picture is one search.
#include "tools/crunch/cruncher.h"

#include <algorithm>
#include <array>
#include <limits>

namespace crunch {

namespace {

constexpr int kAttributes = 256;
constexpr int kInfinity = std::numeric_limits<int>::max() / 4;
constexpr uint8_t kNewLine = 0x18;
constexpr uint8_t kBlankRun = 0x19;
constexpr uint8_t kCharacterRun = 0x1A;
constexpr uint8_t kBlink = 0x1B;
constexpr uint8_t kIgnored = 0x1C;

bool Fits(const Cell& cell, int attribute) {
  return (cell.foreground == kAny || cell.foreground == (attribute & 15)) &&
         (cell.background == kAny || cell.background == (attribute >> 4));
}

enum class Step : uint8_t { kNone, kLiteral, kBlanks, kRun };

// Search tables of one line. before[i][a]: cheapest cost of reaching cell i with
// attribute a before any colour code for cell i; after[i][a]: with colour codes done.
struct LineTable {
  std::vector<std::array<int, kAttributes>> before, after;
  std::vector<std::array<uint8_t, kAttributes>> came_from;   // after: attribute before the codes
  std::vector<std::array<uint8_t, kAttributes>> step_start;  // before: cell where the step began
  std::vector<std::array<Step, kAttributes>> step;
};

// Each field (foreground, background, blink) changes with one code of its own, so the
// cheapest mix of codes comes from relaxing one field at a time.
void ApplyColourCodes(const std::array<int, kAttributes>& in, std::array<int, kAttributes>& out,
                      std::array<uint8_t, kAttributes>& from) {
  out = in;
  for (int a = 0; a < kAttributes; ++a) from[a] = static_cast<uint8_t>(a);
  for (int field : {0x0F, 0x70, 0x80}) {
    const std::array<int, kAttributes> cost = out;
    const std::array<uint8_t, kAttributes> origin = from;
    std::array<int, kAttributes> best_of;
    best_of.fill(-1);
    for (int b = 0; b < kAttributes; ++b) {
      int& best = best_of[b & ~field];
      if (best < 0 || cost[b] < cost[best]) best = b;
    }
    for (int a = 0; a < kAttributes; ++a) {
      const int best = best_of[a & ~field];
      if (cost[best] + 1 < cost[a]) {
        out[a] = cost[best] + 1;
        from[a] = origin[best];
      }
    }
  }
}

void AppendColourCodes(std::vector<uint8_t>& out, int from, int to) {
  if ((from & 0x80) != (to & 0x80)) out.push_back(kBlink);
  if ((from & 0x70) != (to & 0x70)) out.push_back(static_cast<uint8_t>(0x10 + (to >> 4 & 7)));
  if ((from & 0x0F) != (to & 0x0F)) out.push_back(static_cast<uint8_t>(to & 0x0F));
}

std::vector<Cell> LineCells(const Art& art, int row) {
  std::vector<Cell> cells;
  for (int column = art.StartColumn(); column <= kColumns && art.At(row, column).written; ++column)
    cells.push_back(art.At(row, column));
  return cells;
}

void SearchLine(const std::vector<Cell>& cells, const std::array<int, kAttributes>& start, LineTable& t) {
  const size_t n = cells.size();
  t.before.assign(n + 1, {});
  t.after.assign(n + 1, {});
  t.came_from.assign(n + 1, {});
  t.step_start.assign(n + 1, {});
  t.step.assign(n + 1, {});
  for (auto& costs : t.before) costs.fill(kInfinity);
  t.before[0] = start;
  for (size_t i = 0; i < n; ++i) {
    ApplyColourCodes(t.before[i], t.after[i], t.came_from[i]);
    for (int a = 0; a < kAttributes; ++a) {
      const int base = t.after[i][a];
      if (base >= kInfinity || !Fits(cells[i], a)) continue;
      auto offer = [&](size_t end, int cost, Step kind) {
        if (base + cost < t.before[end][a]) {
          t.before[end][a] = base + cost;
          t.step_start[end][a] = static_cast<uint8_t>(i);
          t.step[end][a] = kind;
        }
      };
      const uint8_t c = cells[i].character;
      if (c >= 0x20) offer(i + 1, 1, Step::kLiteral);
      for (size_t end = i + 1; end <= n && end - i <= 256; ++end) {
        const Cell& last = cells[end - 1];
        if (last.character != c || !Fits(last, a)) break;
        // No operand byte equals the new-line code, so even a plain byte count finds 25.
        if (end - i - 1 == kNewLine || c == kNewLine) continue;
        offer(end, c == 0x20 ? 2 : 3, c == 0x20 ? Step::kBlanks : Step::kRun);
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> CrunchShortest(const Art& art) {
  const int first_row = art.StartRow();
  std::vector<std::vector<Cell>> lines;
  for (int row = first_row; row <= kRows; ++row) lines.push_back(LineCells(art, row));

  std::vector<LineTable> tables(lines.size());
  std::array<int, kAttributes> costs;
  costs.fill(kInfinity);
  costs[0] = 0;  // every picture starts black on black
  for (size_t k = 0; k < lines.size(); ++k) {
    SearchLine(lines[k], costs, tables[k]);
    costs = tables[k].before.back();
    for (int& cost : costs)
      if (cost < kInfinity) cost += 1;  // the new line code
  }

  // Walk back from the cheapest end, collecting each line's bytes.
  int attribute = static_cast<int>(std::min_element(costs.begin(), costs.end()) - costs.begin());
  std::vector<std::vector<uint8_t>> line_bytes(lines.size());
  for (size_t k = lines.size(); k-- > 0;) {
    const LineTable& t = tables[k];
    std::vector<std::vector<uint8_t>> pieces;
    for (size_t end = lines[k].size(); end > 0;) {
      const size_t begin = t.step_start[end][attribute];
      std::vector<uint8_t> piece;
      const int before = t.came_from[begin][attribute];
      AppendColourCodes(piece, before, attribute);
      const uint8_t c = lines[k][begin].character;
      const int count = static_cast<int>(end - begin);
      switch (t.step[end][attribute]) {
        case Step::kLiteral: piece.push_back(c); break;
        case Step::kBlanks: piece.insert(piece.end(), {kBlankRun, static_cast<uint8_t>(count - 1)}); break;
        case Step::kRun: piece.insert(piece.end(), {kCharacterRun, static_cast<uint8_t>(count - 1), c}); break;
        case Step::kNone: break;
      }
      pieces.push_back(piece);
      attribute = before;
      end = begin;
    }
    for (size_t p = pieces.size(); p-- > 0;) line_bytes[k].insert(line_bytes[k].end(), pieces[p].begin(), pieces[p].end());
    line_bytes[k].push_back(kNewLine);
  }
  std::vector<uint8_t> out;
  for (const auto& bytes : line_bytes) out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

bool CrunchToLength(const Art& art, Crunched& out, std::string& error) {
  out = Crunched{};
  out.bytes = CrunchShortest(art);
  out.shortest = static_cast<int>(out.bytes.size());
  const int missing = art.length - out.shortest;
  const std::string where = art.file + ": " + art.name + ": ";
  if (missing < 0) {
    error = where + "the picture needs " + std::to_string(out.shortest) + " bytes, " + std::to_string(-missing) +
            " more than its length " + std::to_string(art.length) + "; take out detail";
    return false;
  }
  if (missing > art.max_padding) {
    error = where + "the picture needs only " + std::to_string(out.shortest) + " of its " +
            std::to_string(art.length) + " bytes; " + std::to_string(missing) +
            " would be padding (at most " + std::to_string(art.max_padding) + "); add detail";
    return false;
  }
  out.padding = missing;
  out.bytes.insert(out.bytes.end() - 1, static_cast<size_t>(missing), kIgnored);
  // Whatever the art, the stream must hold 25 new lines, the last one its final byte.
  const int new_lines = static_cast<int>(std::count(out.bytes.begin(), out.bytes.end(), kNewLine));
  if (art.StartRow() != 1 || new_lines < 25 || out.bytes.back() != kNewLine) {
    error = where + "the stream must hold 25 new-line codes, the last its final byte (the picture's destination "
            "must lie in row 1)";
    return false;
  }
  return true;
}

}  // namespace crunch
