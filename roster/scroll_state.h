// The viewer's whole-run state, kept from one visit to the next.
#pragma once
#include <cstdint>

namespace roster {

// The scan line of video memory shown on the display's top line, 16 scan lines a text
// row: 0 is the menu screen, 400 the black page, 800 the roster's first entry on top.
extern uint16_t ScrollPosition;
// The last make code the viewer's keyboard handler took; 0 for nothing new.
extern uint8_t LastScanCode;

constexpr uint16_t kRosterTopPosition = 800;

}  // namespace roster
