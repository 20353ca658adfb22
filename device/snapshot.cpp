#include "device/snapshot.h"

#include <cstddef>

#include "device/machine.h"

namespace device {

void TakeSnapshot(DisplaySnapshot& s) {
  const Vga& vga = pc.vga;
  s.memory = vga.memory;
  s.font = vga.font;
  s.crtc = vga.crtc.regs;
  s.start_address = vga.latched_start_address;
  s.preset_row_scan = vga.latched_preset_row_scan;
  s.palette = vga.attribute.palette;
  s.attribute_mode = vga.attribute.mode_control;
  s.color_select = vga.attribute.color_select;
  s.dac = vga.dac.rgb;
  s.pel_mask = vga.dac.pel_mask;
  s.frame = FrameCount();
}

namespace {
size_t CellOffset(const DisplaySnapshot& s, int column, int row) {
  // The CRTC addresses words; in text mode the 32 KB window wraps at 16K cells.
  return static_cast<size_t>(((s.start_address + row * kTextColumns + column) * 2) % kVideoMemoryBytes);
}
}  // namespace

uint8_t ShownCharacter(const DisplaySnapshot& s, int column, int row) { return s.memory[CellOffset(s, column, row)]; }
uint8_t ShownAttribute(const DisplaySnapshot& s, int column, int row) {
  return s.memory[CellOffset(s, column, row) + 1];
}

}  // namespace device
