// The level meters: nine bars at each side of the menu following the FM channels.
#pragma once
#include <cstdint>

namespace shell {

constexpr uint8_t kMeterCharacter = 126;  // the emblem glyph of the program's font

void DrawLevelMeters();
void BlankLevelMeters();
// Foreground colour of a lit cell at step j (rows 21 up to 13 are steps 7 to 15).
uint8_t MeterStepColor(int step);

}  // namespace shell
