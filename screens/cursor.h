// The program's two cursor shapes.
#pragma once

namespace screens {
void HideCursor();  // start 20h, end 20h: bit 5 of the start switches the cursor off
void ShowCursor();  // scan lines 12 to 13 of the 16-line cell
}  // namespace screens
