// The shortest bytes that move a terminal's cursor from one cell to another: an absolute
// position, or a move up or down (line feeds, reverse index, a count, a row number)
// joined with one along the row (carriage return, back spaces, a count, a column number).
#pragma once
#include <string>

namespace host {

struct CursorMoveRules {
  // Bare controls (CR, LF, BS, reverse index) and the row and column numbers (VPA, CHA)
  // may be used. BBS clients read the controls their own way and may not know VPA and
  // CHA: for them only the classic moves (CUP, CUU, CUD, CUF, CUB).
  bool modern = true;
};

// Terminal cells are 0-based; a from_row or from_column of -1 means the cursor's place is
// unknown. Appends the move to out (when given) and returns its length in bytes.
size_t CursorMove(int from_row, int from_column, int to_row, int to_column, CursorMoveRules rules,
                  std::string* out);

}  // namespace host
