#include <algorithm>
#include <array>

#include "device/adapter_font.h"
#include "device/bios.h"
#include "device/bios_data.h"
#include "device/machine.h"

namespace device {

namespace {

// CRTC values of mode 3 (80x25, 9x16 cells, 400 lines, 70 Hz).
constexpr std::array<uint8_t, Crtc::kRegisterCount> kMode3Crtc = {
    0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
    0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};

// Attribute palette at power-on: colour 6 to DAC 20 (brown), 8-15 to DAC 56-63.
constexpr std::array<uint8_t, 16> kMode3Palette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                   0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// DAC entry i of the 64-colour EGA-compatible palette: bits 0-2 are blue, green, red at
// 2/3 intensity (42), bits 3-5 the same at 1/3 (21).
void DefaultDacEntry(int i, uint8_t* rgb) {
  const int e = i & 63;
  rgb[0] = static_cast<uint8_t>(((e >> 2) & 1) * 42 + ((e >> 5) & 1) * 21);
  rgb[1] = static_cast<uint8_t>(((e >> 1) & 1) * 42 + ((e >> 4) & 1) * 21);
  rgb[2] = static_cast<uint8_t>((e & 1) * 42 + ((e >> 3) & 1) * 21);
}

void LoadGlyphs(const uint8_t* glyphs, int bytes_per_glyph, int block, int count, int first) {
  for (int g = 0; g < count && first + g < kGlyphCount; ++g) {
    uint8_t* slot = &pc.vga.font[static_cast<size_t>((first + g) * kGlyphSlotBytes)];
    (void)block;  // one character block is shown in this mode; block 0 is the one in use
    std::fill(slot, slot + kGlyphSlotBytes, 0);
    std::copy(glyphs + g * bytes_per_glyph, glyphs + (g + 1) * bytes_per_glyph, slot);
  }
}

void SetCrtcCursor(uint16_t cell) {
  pc.vga.crtc.regs[0x0E] = static_cast<uint8_t>(cell >> 8);
  pc.vga.crtc.regs[0x0F] = static_cast<uint8_t>(cell);
}

}  // namespace

namespace bios {

void SetVideoMode(uint8_t mode) {
  // Only the colour text mode is provided; every request sets it (the program asks for 3).
  (void)mode;
  Vga& vga = pc.vga;
  vga.crtc.regs = kMode3Crtc;
  vga.attribute.palette = kMode3Palette;
  vga.attribute.mode_control = 0x0C;
  vga.attribute.color_select = 0;
  vga.attribute.expecting_data = false;
  for (int i = 0; i < 256; ++i) DefaultDacEntry(i, &vga.dac.rgb[static_cast<size_t>(i * 3)]);
  vga.dac.read_index = vga.dac.write_index = vga.dac.component = 0;
  vga.dac.pel_mask = 0xFF;
  vga.font.fill(0);
  LoadGlyphs(kAdapterFont.data(), 16, 0, 256, 0);
  for (size_t i = 0; i < vga.memory.size(); i += 2) {
    vga.memory[i] = 0x20;
    vga.memory[i + 1] = 0x07;
  }
  SetBiosByte(bda::kVideoMode, 3);
  SetBiosWord(bda::kScreenColumns, kTextColumns);
  SetBiosWord(bda::kPageSize, 4096);
  SetBiosWord(bda::kPageOffset, 0);
  for (int page = 0; page < 8; ++page) SetBiosWord(static_cast<uint16_t>(bda::kCursorPositions + 2 * page), 0);
  SetBiosWord(bda::kCursorShape, 0x0607);  // lines 6-7 of 8, shown as 0Dh-0Eh of 16
  SetBiosByte(bda::kActivePage, 0);
  SetBiosWord(bda::kCrtcPort, 0x3D4);
  SetBiosByte(bda::kScreenRowsMinus1, kTextRows - 1);
  SetBiosWord(bda::kCharacterHeight, 16);
}

void SetCursorShape(uint8_t start, uint8_t end) {
  pc.vga.crtc.regs[0x0A] = static_cast<uint8_t>((pc.vga.crtc.regs[0x0A] & 0xC0) | (start & 0x3F));
  pc.vga.crtc.regs[0x0B] = static_cast<uint8_t>((pc.vga.crtc.regs[0x0B] & 0xE0) | (end & 0x1F));
  SetBiosWord(bda::kCursorShape, static_cast<uint16_t>(start << 8 | end));
}

void SetCursorPosition(uint8_t page, uint8_t row, uint8_t column) {
  page &= 7;
  SetBiosWord(static_cast<uint16_t>(bda::kCursorPositions + 2 * page), static_cast<uint16_t>(row << 8 | column));
  if (page == BiosByte(bda::kActivePage)) {
    const uint16_t base = static_cast<uint16_t>(BiosWord(bda::kPageOffset) / 2);
    SetCrtcCursor(static_cast<uint16_t>(base + row * BiosWord(bda::kScreenColumns) + column));
  }
}

void GetCursorPosition(uint8_t page, uint8_t& row, uint8_t& column) {
  const uint16_t position = BiosWord(static_cast<uint16_t>(bda::kCursorPositions + 2 * (page & 7)));
  row = static_cast<uint8_t>(position >> 8);
  column = static_cast<uint8_t>(position);
}

void SelectDisplayPage(uint8_t page) {
  page &= 7;
  const uint16_t offset = static_cast<uint16_t>(page * BiosWord(bda::kPageSize));
  SetBiosByte(bda::kActivePage, page);
  SetBiosWord(bda::kPageOffset, offset);
  pc.vga.crtc.regs[0x0C] = static_cast<uint8_t>((offset / 2) >> 8);
  pc.vga.crtc.regs[0x0D] = static_cast<uint8_t>(offset / 2);
  uint8_t row = 0, column = 0;
  GetCursorPosition(page, row, column);
  SetCursorPosition(page, row, column);
}

void TeletypeOutput(uint8_t character) {
  const uint8_t page = BiosByte(bda::kActivePage);
  uint8_t row = 0, column = 0;
  GetCursorPosition(page, row, column);
  const int columns = BiosWord(bda::kScreenColumns);
  switch (character) {
    case 0x07: {
      // The BIOS's beep holds the caller until it is over, as the AT BIOS's does.
      const Ticks start = Now();
      speaker::Sound(start, speaker::kBeepDuration, speaker::kBeepDivisor);
      if (pc.host) pc.host->OnBeep();
      AdvanceTo(start + speaker::kBeepDuration);
      return;
    }
    case 0x08:
      if (column > 0) --column;
      break;
    case 0x0D:
      column = 0;
      break;
    case 0x0A:
      if (row < kTextRows - 1) ++row;
      break;
    default: {
      const size_t at = BiosWord(bda::kPageOffset) + static_cast<size_t>((row * columns + column) * 2);
      if (at < pc.vga.memory.size()) pc.vga.memory[at] = character;
      if (++column >= columns) {
        column = 0;
        if (row < kTextRows - 1) ++row;
      }
      break;
    }
  }
  SetCursorPosition(page, row, column);
}

void LoadUserFont(const uint8_t* glyphs, uint8_t bytes_per_glyph, uint8_t block, uint16_t count,
                  uint16_t first) {
  if (bytes_per_glyph == 0 || bytes_per_glyph > 32) return;
  LoadGlyphs(glyphs, bytes_per_glyph, block, count, first);
  // Subfunction 10h also reprograms the mode for the new height.
  Crtc& crtc = pc.vga.crtc;
  crtc.regs[0x09] = static_cast<uint8_t>((crtc.regs[0x09] & 0xE0) | ((bytes_per_glyph - 1) & 0x1F));
  crtc.regs[0x0A] = static_cast<uint8_t>((crtc.regs[0x0A] & 0xE0) | ((bytes_per_glyph - 2) & 0x1F));
  crtc.regs[0x0B] = static_cast<uint8_t>((crtc.regs[0x0B] & 0xE0) | ((bytes_per_glyph - 1) & 0x1F));
  SetBiosWord(bda::kCharacterHeight, bytes_per_glyph);
  SetBiosByte(bda::kScreenRowsMinus1, static_cast<uint8_t>(400 / bytes_per_glyph - 1));
}

}  // namespace bios
}  // namespace device
