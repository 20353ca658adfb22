// The effects behind the transition selectors, and the palette save and restore they share.
#pragma once

namespace effects {

void SavePalette();     // all 256 DAC entries into SavedPalette, index order, no wait
void RestorePalette();  // SavedPalette back to the DAC, index order, no wait

void SquashScreen();    // rows shrink one scan line a frame down to 2 scan lines
void ExpandScreen();    // rows grow one scan line a frame from 2 back to the BIOS height
void CollapseScreen();  // halves close in on the middle, then the middle row closes from both ends

}  // namespace effects
