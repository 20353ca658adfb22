#include "shell/level_meters.h"

#include "device/console.h"
#include "music/player.h"

namespace shell {

uint8_t MeterStepColor(int step) {
  // Five tests in this order, each later one that holds overriding the earlier.
  uint8_t color = 0;
  if (step > 5) color = 8;
  if (step > 7) color = 2;
  if (step > 9) color = 10;
  if (step > 11) color = 15;
  if (step > 14) color = 0;
  return color;
}

namespace {

void DrawMeter(uint8_t level, int column) {
  if (level == 255) return;  // silent: the column keeps what it shows
  int row = 22;
  if (level >= 7) {
    for (int step = 7; step <= level; ++step) {
      --row;
      device::MoveCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
      device::SetTextColor(MeterStepColor(step));
      device::WriteChar(kMeterCharacter);
    }
  }
  // Below 7 the first move is to row 22, outside the menu's window, and does nothing:
  // that blank lands wherever the cursor stands, as it always has.
  if (level <= 15) {
    for (int step = level; step <= 15; ++step) {
      device::MoveCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
      device::WriteChar(' ');
      --row;
    }
  }
}

void BlankColumns(int first, int last) {
  for (int column = first; column <= last; ++column)
    for (int row = 12; row <= 21; ++row) {
      device::MoveCursor(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
      device::WriteChar(' ');
    }
}

}  // namespace

void DrawLevelMeters() {
  for (int channel = 1; channel <= 9; ++channel)
    DrawMeter(music::ChannelLevels[static_cast<size_t>(channel - 1)], 1 + channel);
  for (int channel = 9; channel >= 1; --channel)
    DrawMeter(music::ChannelLevels[static_cast<size_t>(channel - 1)], 80 - channel);
}

void BlankLevelMeters() {
  BlankColumns(2, 10);
  BlankColumns(71, 79);
}

}  // namespace shell
