// What a front end reads of the display: the state the adapter shows for one frame.
#pragma once
#include <array>
#include <cstdint>

#include "device/vga.h"

namespace device {

struct DisplaySnapshot {
  VideoRam memory = {};
  FontMemory font = {};
  std::array<uint8_t, Crtc::kRegisterCount> crtc = {};
  uint16_t start_address = 0;   // latched at the start of the retrace, in cells
  uint8_t preset_row_scan = 0;  // latched at its end
  std::array<uint8_t, 16> palette = {};
  uint8_t attribute_mode = 0x0C;
  uint8_t color_select = 0;
  std::array<uint8_t, 256 * 3> dac = {};
  uint8_t pel_mask = 0xFF;
  int64_t frame = 0;  // frames completed; the blink phases follow it

  uint8_t max_scan_line() const { return crtc[0x09] & 0x1F; }
  uint8_t cursor_start() const { return crtc[0x0A] & 0x1F; }
  bool cursor_off() const { return (crtc[0x0A] & 0x20) != 0; }
  uint8_t cursor_end() const { return crtc[0x0B] & 0x1F; }
  uint16_t cursor_location() const { return static_cast<uint16_t>(crtc[0x0E] << 8 | crtc[0x0F]); }
  bool blink_enabled() const { return (attribute_mode & 0x08) != 0; }
  bool line_graphics() const { return (attribute_mode & 0x04) != 0; }
  // The VGA blinks text 16 frames on, 16 off, and the cursor 8 on, 8 off.
  bool text_blink_on() const { return (frame / 16) % 2 == 0; }
  bool cursor_blink_on() const { return (frame / 8) % 2 == 0; }
};

// The display state as the adapter shows it now (latched registers for the frame in progress).
void TakeSnapshot(DisplaySnapshot& snapshot);
// The character and attribute of cell (column, row) of the 25 rows shown from the latched
// start address (whole rows), wrapping in the 32 KB as the hardware does.
uint8_t ShownCharacter(const DisplaySnapshot& snapshot, int column, int row);
uint8_t ShownAttribute(const DisplaySnapshot& snapshot, int column, int row);

}  // namespace device
