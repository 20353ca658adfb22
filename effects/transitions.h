// Screen transitions: the palette save and restore, the squash, expand and collapse,
// and two small services of the end sequence and the banner.
#pragma once
#include <array>
#include <cstdint>

namespace effects {

// 256 DAC entries in index order, red, green, blue (6-bit each), as the adapter reports them.
extern std::array<uint8_t, 768> SavedPalette;

void CloseScreen(uint8_t type);  // saves the palette; 6 squash, 7 collapse
void OpenScreen(uint8_t type);   // restores the palette; 3 expand
void DrainKeyboard();            // empties the BIOS keyboard buffer, never waits
void WaitMilliseconds(uint16_t ms);  // INT 15h AH=86h

}  // namespace effects
