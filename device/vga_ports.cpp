/*
 * Emulates byte reads and writes of the VGA's I/O ports against the state held in Vga: the CRTC,
 * the attribute controller and the DAC. An index port picks the register that the matching data
 * port then touches. Port 0x3C0 takes index and data by turns, so a read of 0x3DA comes first to
 * make the next write an index. Ports not handled here read 0xFF and ignore writes.
 */
#include "device/vga.h"

namespace device {

uint8_t VgaPortRead(Vga& vga, uint16_t port, bool retrace_active, bool display_enabled) {
  switch (port) {
    case 0x3D4:
      return vga.crtc.index;
    case 0x3D5:
      return vga.crtc.index < Crtc::kRegisterCount ? vga.crtc.regs[vga.crtc.index] : 0xFF;
    case 0x3DA: {
      // Input status 1: bit 3 vertical retrace, bit 0 display disabled (blanking).
      // Reading it also resets the attribute controller's index/data flip-flop.
      vga.attribute.expecting_data = false;
      uint8_t status = 0;
      if (retrace_active) status |= 0x08;
      if (!display_enabled) status |= 0x01;
      return status;
    }
    case 0x3C0:
      return vga.attribute.index;
    case 0x3C1: {
      // The stored index has six bits but the low five choose the register: 0x30 gives 0x10, mode
      // control.
      const uint8_t i = vga.attribute.index & 0x1F;
      if (i < 16) return vga.attribute.palette[i];
      if (i == 0x10) return vga.attribute.mode_control;
      if (i == 0x14) return vga.attribute.color_select;
      return 0;
    }
    case 0x3C6:
      return vga.dac.pel_mask;
    case 0x3C7:
      return 0;  // DAC state: reads as "write mode"; nothing here relies on it
    case 0x3C8:
      return vga.dac.write_index;
    case 0x3C9: {
      Dac& dac = vga.dac;
      // Entry 5, component 2 is rgb[17]; that third read steps to entry 6, so consecutive entries
      // need one index write.
      const uint8_t value = dac.rgb[dac.read_index * 3 + dac.component];
      if (++dac.component == 3) {
        dac.component = 0;
        ++dac.read_index;
      }
      return value;
    }
    default:
      return 0xFF;
  }
}

void VgaPortWrite(Vga& vga, uint16_t port, uint8_t value) {
  switch (port) {
    case 0x3D4:
      vga.crtc.index = value;
      return;
    case 0x3D5:
      if (vga.crtc.index < Crtc::kRegisterCount) vga.crtc.regs[vga.crtc.index] = value;
      return;
    case 0x3C0: {
      AttributeController& ac = vga.attribute;
      if (!ac.expecting_data) {
        ac.index = value & 0x3F;
      } else {
        const uint8_t i = ac.index & 0x1F;
        if (i < 16) ac.palette[i] = value & 0x3F;
        else if (i == 0x10) ac.mode_control = value;
        else if (i == 0x14) ac.color_select = value & 0x0F;
      }
      ac.expecting_data = !ac.expecting_data;
      return;
    }
    case 0x3C6:
      vga.dac.pel_mask = value;
      return;
    case 0x3C7:
      vga.dac.read_index = value;
      // Reads and writes share the component counter, so setting either index abandons a
      // half-finished triple.
      vga.dac.component = 0;
      return;
    case 0x3C8:
      vga.dac.write_index = value;
      vga.dac.component = 0;
      return;
    case 0x3C9: {
      Dac& dac = vga.dac;
      // Components hold six bits: 0xFF is stored as 0x3F.
      dac.rgb[dac.write_index * 3 + dac.component] = value & 0x3F;
      if (++dac.component == 3) {
        dac.component = 0;
        ++dac.write_index;
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace device
