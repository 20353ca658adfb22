// Scan-line scrolling of the text display over video memory.
#pragma once
#include <cstdint>

namespace roster {

// One frame: shows video memory from scan line p on (16 scan lines a text row). The
// start address is written while the frame is displayed and the preset row scan at the
// start of the retrace, so both take effect together. Returns at the start of a retrace.
void SetFineScroll(uint16_t p);

// Sets the 2000 cells (4000 bytes) from that byte offset of video memory to 0.
void ClearTextPage(uint16_t offset);

}  // namespace roster
