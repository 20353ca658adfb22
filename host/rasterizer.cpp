#include "host/rasterizer.h"

#include <cstring>

namespace host {

namespace {

using device::DisplaySnapshot;

constexpr int kVideoMemoryCells = device::kVideoMemoryBytes / 2;

// For each glyph byte, which of its 8 dots are set, as all-ones masks (left dot first),
// so that a dot is drawn without a branch: background ^ ((foreground ^ background) & mask).
struct DotMasks {
  std::array<std::array<uint32_t, 8>, 256> masks = {};
  constexpr DotMasks() {
    for (int bits = 0; bits < 256; ++bits)
      for (int dot = 0; dot < 8; ++dot) masks[bits][dot] = (bits & (0x80 >> dot)) ? 0xFFFFFFFFu : 0u;
  }
};
constexpr DotMasks kDotMasks;

bool CursorShown(const DisplaySnapshot& s) {
  return !s.cursor_off() && s.cursor_start() <= s.cursor_end() && s.cursor_blink_on();
}

}  // namespace

uint32_t TextColour(const DisplaySnapshot& s, int colour) {
  const uint8_t entry = s.palette[static_cast<size_t>(colour & 0x0F)] & 0x3F;
  // Mode control bit 7 takes DAC index bits 4-5 from colour select bits 0-1;
  // bits 6-7 always come from colour select bits 2-3.
  uint8_t index = (s.attribute_mode & 0x80) ? static_cast<uint8_t>((entry & 0x0F) | (s.color_select & 0x03) << 4)
                                            : entry;
  index = static_cast<uint8_t>((index | (s.color_select & 0x0C) << 4) & s.pel_mask);
  const size_t at = static_cast<size_t>(index) * 3;
  return 0xFF000000u | static_cast<uint32_t>(DacTo8Bits(s.dac[at])) << 16 |
         static_cast<uint32_t>(DacTo8Bits(s.dac[at + 1])) << 8 | DacTo8Bits(s.dac[at + 2]);
}

std::array<ScanLineSource, kScreenHeight> ScanLineSources(const DisplaySnapshot& s) {
  std::array<ScanLineSource, kScreenHeight> sources;
  const int max_scan = s.max_scan_line();
  int scan = s.preset_row_scan & 0x1F;
  int row = 0;
  for (ScanLineSource& source : sources) {
    source = {row, scan};
    if (scan == max_scan) {
      scan = 0;
      ++row;
    } else {
      scan = (scan + 1) & 0x1F;
    }
  }
  return sources;
}

void Rasterize(const DisplaySnapshot& s, Pixels& pixels) {
  pixels.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  std::array<uint32_t, 16> colours;
  for (int i = 0; i < 16; ++i) colours[static_cast<size_t>(i)] = TextColour(s, i);

  // Per attribute byte: the foreground and background colour numbers as shown this frame.
  const bool blink = s.blink_enabled();
  const bool blink_on = s.text_blink_on();
  std::array<uint8_t, 256> foreground, background;
  for (int attribute = 0; attribute < 256; ++attribute) {
    uint8_t fg = attribute & 0x0F;
    uint8_t bg = static_cast<uint8_t>(attribute >> 4);
    if (blink) {
      bg &= 0x07;
      if ((attribute & 0x80) && !blink_on) fg = bg;
    }
    foreground[static_cast<size_t>(attribute)] = fg;
    background[static_cast<size_t>(attribute)] = bg;
  }

  const bool cursor_shown = CursorShown(s);
  const int cursor_cell = s.cursor_location() % kVideoMemoryCells;
  const bool line_graphics = s.line_graphics();
  const auto sources = ScanLineSources(s);
  const uint8_t* memory = s.memory.data();
  const uint8_t* font = s.font.data();

  for (int y = 0; y < kScreenHeight; ++y) {
    const ScanLineSource source = sources[static_cast<size_t>(y)];
    const int first_cell = (s.start_address + source.row * device::kTextColumns) % kVideoMemoryCells;
    const bool cursor_line = cursor_shown && source.scan >= s.cursor_start() && source.scan <= s.cursor_end();
    uint32_t* out = pixels.data() + static_cast<size_t>(y) * kScreenWidth;
    for (int column = 0; column < device::kTextColumns; ++column, out += kCellWidth) {
      const int cell = (first_cell + column) % kVideoMemoryCells;
      const uint8_t code = memory[cell * 2];
      const uint8_t attribute = memory[cell * 2 + 1];
      uint8_t bits = font[code * device::kGlyphSlotBytes + source.scan];
      // The 9th dot repeats the 8th for the line-drawing codes, else it is background.
      const bool ninth = line_graphics && code >= 0xC0 && code <= 0xDF && (bits & 1);
      const uint32_t fg = colours[foreground[attribute]];
      const uint32_t bg = colours[background[attribute]];
      uint32_t cursor_fg = fg;
      if (cursor_line && cell == cursor_cell) {
        bits = 0xFF;  // the cursor is 8 dots wide, in the cell's own foreground colour
        cursor_fg = colours[attribute & 0x0F];
      }
      const uint32_t difference = cursor_fg ^ bg;
      const auto& mask = kDotMasks.masks[bits];
      for (int dot = 0; dot < 8; ++dot) out[dot] = bg ^ (difference & mask[static_cast<size_t>(dot)]);
      out[8] = ninth ? fg : bg;
    }
  }
}

bool DrawsTheSame(const DisplaySnapshot& a, const DisplaySnapshot& b) {
  return a.start_address == b.start_address && a.preset_row_scan == b.preset_row_scan &&
         a.attribute_mode == b.attribute_mode && a.color_select == b.color_select && a.pel_mask == b.pel_mask &&
         a.text_blink_on() == b.text_blink_on() && a.cursor_blink_on() == b.cursor_blink_on() &&
         a.crtc == b.crtc && a.palette == b.palette && a.dac == b.dac &&
         std::memcmp(a.memory.data(), b.memory.data(), a.memory.size()) == 0 &&
         std::memcmp(a.font.data(), b.font.data(), a.font.size()) == 0;
}

}  // namespace host
