// VGA hardware state for colour text mode: video memory, font memory, CRTC,
// attribute controller and DAC. One plain record a unit; port handlers in vga_ports.cpp.
#pragma once
#include <array>
#include <cstdint>

namespace device {

constexpr int kVideoMemoryBytes = 32 * 1024;  // B800:0000 - B800:7FFF
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kRowBytes = kTextColumns * 2;
constexpr int kGlyphCount = 256;
constexpr int kGlyphSlotBytes = 32;  // font plane 2 keeps 32 bytes a glyph; 8x16 uses the first 16

using VideoRam = std::array<uint8_t, kVideoMemoryBytes>;
using FontMemory = std::array<uint8_t, kGlyphCount * kGlyphSlotBytes>;

// CRTC register map (index port 3D4h, data 3D5h):
//   08h preset row scan (bits 0-4; bits 5-6 byte panning)
//   09h maximum scan line (bits 0-4 = scan lines a row - 1; bit 5, 6, 7 other)
//   0Ah cursor start (bits 0-4; bit 5 cursor off)   0Bh cursor end (bits 0-4)
//   0Ch/0Dh start address high/low (in character cells)
//   0Eh/0Fh cursor location high/low (in character cells)
struct Crtc {
  static constexpr int kRegisterCount = 0x19;
  uint8_t index = 0;
  std::array<uint8_t, kRegisterCount> regs = {};

  uint8_t preset_row_scan() const { return regs[0x08] & 0x1F; }
  uint8_t max_scan_line() const { return regs[0x09] & 0x1F; }
  uint8_t cursor_start() const { return regs[0x0A] & 0x1F; }
  bool cursor_off() const { return (regs[0x0A] & 0x20) != 0; }
  uint8_t cursor_end() const { return regs[0x0B] & 0x1F; }
  uint16_t start_address() const { return static_cast<uint16_t>(regs[0x0C] << 8 | regs[0x0D]); }
  uint16_t cursor_location() const { return static_cast<uint16_t>(regs[0x0E] << 8 | regs[0x0F]); }
};

// Attribute controller (port 3C0h, index/data flip-flop reset by reading 3DAh).
//   00h-0Fh palette registers: text colour -> DAC index
//   10h mode control: bit 2 line graphics (9th dot of C0h-DFh), bit 3 blink enable
//   14h colour select
struct AttributeController {
  uint8_t index = 0;
  bool expecting_data = false;
  std::array<uint8_t, 16> palette = {};
  uint8_t mode_control = 0x0C;
  uint8_t color_select = 0;

  bool blink_enabled() const { return (mode_control & 0x08) != 0; }
  bool line_graphics() const { return (mode_control & 0x04) != 0; }
};

// DAC (3C7h read index, 3C8h write index, 3C9h data): 256 entries of 6-bit red, green, blue.
struct Dac {
  std::array<uint8_t, 256 * 3> rgb = {};
  uint8_t read_index = 0;
  uint8_t write_index = 0;
  uint8_t component = 0;  // 0 red, 1 green, 2 blue of the entry under way
  uint8_t pel_mask = 0xFF;
};

struct Vga {
  VideoRam memory = {};
  FontMemory font = {};
  Crtc crtc;
  AttributeController attribute;
  Dac dac;
  // Latched once a frame: the start address at the start of the vertical retrace,
  // the preset row scan at its end, as the hardware does.
  uint16_t latched_start_address = 0;
  uint8_t latched_preset_row_scan = 0;
};

uint8_t VgaPortRead(Vga& vga, uint16_t port, bool retrace_active, bool display_enabled);
void VgaPortWrite(Vga& vga, uint16_t port, uint8_t value);

}  // namespace device
