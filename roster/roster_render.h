// Drawing one roster line straight into video memory with the roster's colouring.
#pragma once
#include <cstdint>

#include "roster/roster_table.h"

namespace roster {

// Writes the 80 cells of text row `row` (counted from 1, starting at byte (row - 1) * 160):
// the characters before the line's first space in attribute 0, from it on each cell
// coloured by its column (4 white, 5 light grey, others dark grey), filled with spaces.
void RenderRosterLine(int16_t row, const RosterLine& line);

}  // namespace roster
