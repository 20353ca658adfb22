// The main menu: the frame loop with the five items, the ticker, the level meters and
// the tunes, and the hand-over to the items.
#pragma once
#include <cstdint>

namespace shell {

constexpr uint16_t kTickerFirstOffset = 3402;  // row 22, column 22
constexpr uint16_t kTickerEntryOffset = 3476;  // row 22, column 59

void RunMainMenu();
void RunMenuFrame();
// Moves the characters of the 37 cells after first one cell to the left.
void ShiftTicker(uint16_t first);

}  // namespace shell
