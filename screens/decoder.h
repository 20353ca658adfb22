// Crunched screen pictures (TheDraw's crunched format), expanded straight into video memory.
#pragma once
#include <cstdint>

namespace screens {

// Codes of the crunched format.
constexpr uint8_t kBackgroundCode = 0x10;  // 10h-17h: background colour
constexpr uint8_t kNewLineCode = 0x18;
constexpr uint8_t kBlankRunCode = 0x19;    // 19h n: n + 1 blanks
constexpr uint8_t kCharacterRunCode = 0x1A;  // 1Ah n c: n + 1 cells of c
constexpr uint8_t kBlinkCode = 0x1B;       // toggles attribute bit 7
// 1Ch-1Fh are ignored; 00h-0Fh set the foreground; 20h-FFh are cells.

// Expands length bytes of source into video memory from byte offset destination
// (segment B800h). The console's window, cursor and colour are neither used nor changed.
void DrawScreenImage(const uint8_t* source, uint16_t destination, uint16_t length);

}  // namespace screens
