/*
 * Copies the live display state, taking the scroll position from the latched values, which can
 * differ from the CRTC registers copied beside them.
 */
#include "device/snapshot.h"

#include "device/machine.h"

namespace device {

void TakeSnapshot(DisplaySnapshot& s) {
  const Vga& vga = pc.vga;
  s.memory = vga.memory;
  s.font = vga.font;
  s.crtc = vga.crtc;
  s.attribute = vga.attribute;
  s.dac = vga.dac;
  s.start_address = vga.latched_start_address;
  s.preset_row_scan = vga.latched_preset_row_scan;
  s.frame = FrameCount();
}

}  // namespace device
