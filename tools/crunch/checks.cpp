// The rules a picture keeps, checked on the source so that a broken picture names the
// cell at fault before anything is crunched.
#include <string>
#include <vector>

#include "device/cp437.h"
#include "tools/crunch/art.h"

namespace crunch {

namespace {

// Holds references only, so it must not outlive the art and the error list that CheckArt passes
// in. Messages land in the order the checks make them.
struct Reporter {
  const Art& art;
  std::vector<std::string>& errors;

  void Cell(int line, int row, int column, const std::string& message) {
    errors.push_back(art.file + ":" + std::to_string(line) + ": row " + std::to_string(row) + ", column " +
                     std::to_string(column) + ": " + message);
  }
  // A zero in fg_line means the row has no line in the foreground layer. The fallback, such as the
  // line of the rule being checked, then gives the message a place to point to.
  int LayerLine(int row, int fallback) const {
    const int line = art.fg_line[row - 1];
    return line != 0 ? line : fallback;
  }
};

std::string Utf8(const std::vector<uint8_t>& codes) {
  std::string out;
  for (uint8_t code : codes) device::AppendUtf8(out, device::Cp437ToUnicode(code));
  return out;
}

std::string Hex(int value) {
  static const char* digits = "0123456789ABCDEF";
  return std::string{digits[value >> 4 & 15], digits[value & 15]};
}

// For each row, first is the first written column and gap the first unwritten one after it, with 0
// for none. With columns 21-30 and 33 written, gap becomes 31 and the message names column 33. The
// break ends only this scan, so the row can still earn messages from the tests below.
void CheckRows(const Art& art, Reporter& report) {
  for (int row = 1; row <= kRows; ++row) {
    int first = 0;
    int gap = 0;
    for (int column = 1; column <= kColumns; ++column) {
      const bool written = art.At(row, column).written;
      if (written && first == 0) first = column;
      if (!written && first != 0 && gap == 0) gap = column;
      if (written && gap != 0) {
        report.Cell(report.LayerLine(row, 0), row, column,
                    "written after a cell left alone at column " + std::to_string(gap) +
                        "; a line writes one unbroken stretch");
        break;
      }
      if (written && (column < art.columns.first_column || column > art.columns.last_column)) {
        report.Cell(report.LayerLine(row, 0), row, column,
                    "written outside columns " + std::to_string(art.columns.first_column) + "-" +
                        std::to_string(art.columns.last_column));
        break;
      }
    }
    // Offset 40 gives row 1, column 21. A row above the destination gets only the first message,
    // since its start column no longer matters.
    if (first != 0 && row < art.StartRow()) {
      report.Cell(report.LayerLine(row, 0), row, first, "written above the destination row");
    } else if (first != 0 && first != art.StartColumn()) {
      report.Cell(report.LayerLine(row, 0), row, first,
                  "a line must start at the destination column " + std::to_string(art.StartColumn()));
    }
    // The "rows" list binds both ways: a row not listed must write nothing, and a listed one must
    // write something. The second case falls back to the line of the header, because an empty row
    // may be absent from the layer.
    if (first != 0 && !art.rows[row]) {
      report.Cell(report.LayerLine(row, 0), row, first, "writes a row the picture must leave alone");
    } else if (first == 0 && art.rows[row]) {
      report.Cell(report.LayerLine(row, art.rows_line), row, art.StartColumn(),
                  "row is listed in \"rows\" but writes nothing");
    }
    // A second pass is needed because the first may have stopped early. The cruncher has no step,
    // literal or run, that can store 18h, so such a cell would block its search.
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = art.At(row, column);
      if (cell.written && cell.character == 0x18) {
        report.Cell(art.text_line[row - 1], row, column, "glyph 18h cannot be stored: it reads as a new line");
        break;
      }
      if (!cell.written && cell.character != 0x20) {
        const int line = art.text_line[row - 1];
        report.Cell(line, row, column, "a character in a cell the picture does not write (its foreground is -)");
        break;
      }
    }
  }
}

// Each rule reports its first bad cell only, so one misplaced block does not flood the list.
// Regions must lie within the 25 rows and 80 columns, as At does no bounds check.
void CheckRegions(const Art& art, Reporter& report) {
  for (size_t i = 0; i < art.leave.size(); ++i) {
    const Region& region = art.leave[i];
    for (int row = region.first_row; row <= region.last_row; ++row)
      for (int column = region.first_column; column <= region.last_column; ++column)
        if (art.At(row, column).written) {
          report.Cell(report.LayerLine(row, art.leave_lines[i]), row, column,
                      "writes a cell it must leave alone (rule on line " + std::to_string(art.leave_lines[i]) + ")");
          // Moving row to the last one makes the break below end the outer loop too.
          row = region.last_row;
          break;
        }
  }
  for (const BlankRule& rule : art.blanks) {
    const Region& region = rule.region;
    bool broken = false;
    for (int row = region.first_row; row <= region.last_row && !broken; ++row)
      for (int column = region.first_column; column <= region.last_column && !broken; ++column) {
        const Cell& cell = art.At(row, column);
        std::string problem;
        if (!cell.written) {
          if (!rule.or_leave) problem = "must be written with a blank";
        } else if (cell.character != 0x20) {
          problem = "must be blank, holds \"" + Utf8({cell.character}) + "\"";
        } else if (rule.attribute != kAny &&
                   (cell.foreground != (rule.attribute & 15) || cell.background != (rule.attribute >> 4))) {
          // Attribute 1F asks for foreground 15 and background 1. A cell whose colour is "?" holds
          // -1 and so fails here: the rule wants the colour stated, not merely possible.
          problem = "the blank must have attribute " + Hex(rule.attribute);
        }
        if (!problem.empty()) {
          report.Cell(report.LayerLine(row, rule.line), row, column,
                      problem + " (rule on line " + std::to_string(rule.line) + ")");
          broken = true;
        }
      }
  }
}

// wrong keeps the first column that differs, 0 for none. The loop goes on after a mismatch so that
// the message can show the whole stretch found.
void CheckTexts(const Art& art, Reporter& report) {
  for (const TextRule& rule : art.texts) {
    std::vector<uint8_t> found;
    int wrong = 0;
    for (size_t i = 0; i < rule.codes.size(); ++i) {
      const int column = rule.column + static_cast<int>(i);
      // A text of five codes at column 78 is compared at 78-80 and stops at 81, which is reported
      // unless an earlier column already differed.
      if (column > kColumns) {
        wrong = wrong != 0 ? wrong : column;
        break;
      }
      const Cell& cell = art.At(rule.row, column);
      // An unwritten cell shows as a blank in the message but still counts as wrong, even where
      // the text itself has a space.
      found.push_back(cell.written ? cell.character : 0x20);
      if ((!cell.written || cell.character != rule.codes[i]) && wrong == 0) wrong = column;
    }
    if (wrong != 0) {
      const int line = art.text_line[rule.row - 1] != 0 ? art.text_line[rule.row - 1] : rule.line;
      report.Cell(line, rule.row, wrong,
                  "the text \"" + rule.text + "\" must stand from column " + std::to_string(rule.column) +
                      "; the picture has \"" + Utf8(found) + "\" (rule on line " + std::to_string(rule.line) + ")");
    }
  }
}

}  // namespace

// All three checks run whatever the earlier ones found, so messages are grouped by check, not by
// file line. An empty result means no rule is broken.
std::vector<std::string> CheckArt(const Art& art) {
  std::vector<std::string> errors;
  Reporter report{art, errors};
  CheckRows(art, report);
  CheckRegions(art, report);
  CheckTexts(art, report);
  return errors;
}

}  // namespace crunch
