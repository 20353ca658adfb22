#include "device/display_model.h"

#include <cstring>

namespace device {

void DisplayModel::Sample() {
  TakeSnapshot(snapshot_);
  Derive();
}

void DisplayModel::Derive() {
  const DisplaySnapshot& s = snapshot_;

  // The row scan counter starts at the preset row scan and runs to the maximum scan line,
  // counting on through 31 and wrapping when the preset is past it, as the 5-bit counter does.
  const int max_scan = s.crtc.max_scan_line();
  int line = s.preset_row_scan & 0x1F;
  int row = 0;
  for (ScanLineSource& source : scan_lines_) {
    source = {row, line};
    if (line == max_scan) {
      line = 0;
      ++row;
    } else {
      line = (line + 1) & 0x1F;
    }
  }

  const AttributeController& ac = s.attribute;
  for (int colour = 0; colour < 16; ++colour) {
    const uint8_t entry = ac.palette[static_cast<size_t>(colour)] & 0x3F;
    // Mode control bit 7 takes DAC index bits 4-5 from colour select bits 0-1;
    // bits 6-7 always come from colour select bits 2-3.
    uint8_t index = (ac.mode_control & 0x80) ? static_cast<uint8_t>((entry & 0x0F) | (ac.color_select & 0x03) << 4)
                                             : entry;
    index = static_cast<uint8_t>((index | (ac.color_select & 0x0C) << 4) & s.dac.pel_mask);
    const size_t at = static_cast<size_t>(index) * 3;
    colours_[static_cast<size_t>(colour)] = 0xFF000000u | static_cast<uint32_t>(DacTo8Bits(s.dac.rgb[at])) << 16 |
                                            static_cast<uint32_t>(DacTo8Bits(s.dac.rgb[at + 1])) << 8 |
                                            DacTo8Bits(s.dac.rgb[at + 2]);
  }

  // The VGA blinks text 16 frames on, 16 off, and the cursor 8 on, 8 off. With blink on,
  // attribute bit 7 blinks the text and the background has colours 0-7 only.
  text_blink_on_ = (s.frame / 16) % 2 == 0;
  const bool blink = ac.blink_enabled();
  for (int attribute = 0; attribute < 256; ++attribute) {
    AttributeLook& look = attribute_looks_[static_cast<size_t>(attribute)];
    look.foreground = colours_[static_cast<size_t>(attribute & 0x0F)];
    look.background = colours_[static_cast<size_t>((attribute >> 4) & (blink ? 0x07 : 0x0F))];
    look.blinking = blink && (attribute & 0x80);
    look.ink = look.blinking && !text_blink_on_ ? look.background : look.foreground;
  }
  line_graphics_ = ac.line_graphics();

  // The cursor shows where the CRTC has it on (not switched off, start line at most the end
  // line) and a scan line shows one of its glyph lines of its cell.
  cursor_ = {};
  cursor_.blink_on = (s.frame / 8) % 2 == 0;
  cursor_.cell = s.crtc.cursor_location() & (kVideoMemoryCells - 1);
  cursor_.first_line = s.crtc.cursor_start();
  cursor_.last_line = s.crtc.cursor_end();
  if (!s.crtc.cursor_off() && cursor_.first_line <= cursor_.last_line)
    for (const ScanLineSource& source : scan_lines_)
      if (source.glyph_line >= cursor_.first_line && source.glyph_line <= cursor_.last_line &&
          CursorColumn(source.row) >= 0) {
        cursor_.shown = true;
        break;
      }
}

bool DisplayModel::SameLayoutAs(const DisplayModel& other) const {
  Cursor mine = cursor_, theirs = other.cursor_;
  mine.blink_on = theirs.blink_on = false;
  return snapshot_.start_address == other.snapshot_.start_address && scan_lines_ == other.scan_lines_ &&
         colours_ == other.colours_ && blink_enabled() == other.blink_enabled() &&
         line_graphics_ == other.line_graphics_ && mine == theirs &&
         std::memcmp(snapshot_.font.data(), other.snapshot_.font.data(), snapshot_.font.size()) == 0;
}

}  // namespace device
