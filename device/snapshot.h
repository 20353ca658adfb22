// The display registers and memory of one frame, as the machine samples them at the frame
// event; device/display_model.h says what they show.
#pragma once
#include <cstdint>

#include "device/vga.h"

namespace device {

struct DisplaySnapshot {
  VideoRam memory = {};
  FontMemory font = {};
  Crtc crtc;
  AttributeController attribute;
  Dac dac;
  uint16_t start_address = 0;   // latched at the start of the retrace, in cells
  uint8_t preset_row_scan = 0;  // latched at its end
  int64_t frame = 0;            // frames completed; the blink phases follow it
};

// The display state as the adapter shows it now (latched registers for the frame in progress).
void TakeSnapshot(DisplaySnapshot& snapshot);

}  // namespace device
