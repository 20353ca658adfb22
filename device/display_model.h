// What the adapter shows in one frame of colour text mode, the one model every front end
// reads: for each of the 400 scan lines the row of cells and the glyph line it shows; each
// cell's glyph and its colours as the attribute controller, palette and DAC give them this
// frame (blink and the background limit included); and the cursor. Front ends turn it into
// pixels or bytes; the VGA's display rules are here and nowhere else.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/snapshot.h"

namespace device {

constexpr int kScanLines = 400;  // scan lines shown in mode 3
constexpr int kCellDots = 9;     // dots a cell is wide: 8 of the glyph and a ninth
constexpr int kVideoMemoryCells = kVideoMemoryBytes / 2;

// Colours are 0xFFRRGGBB. The 6-bit DAC value as the monitor shows it in 8 bits:
// (v x 255 + 31) / 63, so 0 -> 0 and 63 -> 255.
constexpr uint8_t DacTo8Bits(uint8_t v) { return static_cast<uint8_t>(((v & 0x3F) * 255 + 31) / 63); }

// The cell (column, row) counted from start_address, as a cell of video memory (0-16383; its
// bytes are 2 x that and the next): the CRTC addresses words, and its counter wraps in the
// 32 KB window. The one place the address of a shown cell is worked out.
constexpr int CellAddress(uint16_t start_address, int row, int column) {
  return (start_address + row * kTextColumns + column) & (kVideoMemoryCells - 1);
}

// Where one displayed scan line comes from: the row of cells counted from the start
// address, and the line of the glyphs within it.
struct ScanLineSource {
  int row = 0;
  int glyph_line = 0;
  bool operator==(const ScanLineSource&) const = default;
};

// A cell as it shows this frame.
struct CellLook {
  uint8_t code = 0;       // code page 437, drawn with the font
  uint8_t attribute = 0;  // the byte in video memory
  uint32_t foreground = 0;  // the text's colour
  uint32_t background = 0;  // with blink on, from colours 0-7 only (bit 7 blinks instead)
  uint32_t ink = 0;         // the colour the glyph's dots have this frame: the foreground, or
                            // the background while blinking text is in its off phase
  bool blinking = false;    // blink on and attribute bit 7 set
  bool ninth_dot = false;   // the ninth dot repeats the eighth (line graphics, C0h-DFh)
};

// The cursor: drawn over the first 8 dots of its cell, in the cell's foreground colour, on
// the scan lines that show its glyph lines.
struct Cursor {
  bool shown = false;     // drawn on at least one scan line this frame, its blink aside
  bool blink_on = false;  // in the on half of its blink (8 frames on, 8 off)
  int cell = 0;           // its cell of video memory (0-16383)
  int first_line = 0;     // the glyph lines it covers: cursor start to cursor end
  int last_line = 0;
  bool operator==(const Cursor&) const = default;
  // Its dots are on a scan line showing glyph line `line` of its cell, now.
  bool DrawnOn(int line) const { return shown && blink_on && line >= first_line && line <= last_line; }
};

class DisplayModel {
 public:
  DisplayModel() { Derive(); }
  explicit DisplayModel(const DisplaySnapshot& snapshot) : snapshot_(snapshot) { Derive(); }
  // The display as the adapter shows it now.
  void Sample();

  const std::array<ScanLineSource, kScanLines>& scan_lines() const { return scan_lines_; }
  int cell_height() const { return snapshot_.crtc.max_scan_line() + 1; }  // scan lines a row
  // Cell (column, row), row counted from the start address (rows past the 32 KB wrap).
  CellLook Cell(int row, int column) const {
    const int cell = CellAddress(snapshot_.start_address, row, column);
    const uint8_t code = snapshot_.memory[static_cast<size_t>(cell) * 2];
    const uint8_t attribute = snapshot_.memory[static_cast<size_t>(cell) * 2 + 1];
    const AttributeLook& look = attribute_looks_[attribute];
    return {code, attribute, look.foreground, look.background, look.ink, look.blinking,
            line_graphics_ && code >= 0xC0 && code <= 0xDF};
  }
  // The 32 bytes of a glyph in font memory, one a glyph line (the first 16 used by 8x16).
  const uint8_t* Glyph(uint8_t code) const { return snapshot_.font.data() + code * kGlyphSlotBytes; }
  // Text colour 0-15 through the attribute palette, colour select, pel mask and DAC.
  uint32_t TextColour(int colour) const { return colours_[static_cast<size_t>(colour & 0x0F)]; }
  const Cursor& cursor() const { return cursor_; }
  // The column of the cursor's cell in a row (counted from the start address), or -1.
  int CursorColumn(int row) const {
    const int column = (cursor_.cell - CellAddress(snapshot_.start_address, row, 0)) & (kVideoMemoryCells - 1);
    return column < kTextColumns ? column : -1;
  }

  const DisplaySnapshot& snapshot() const { return snapshot_; }
  // The same start address and rows on the same scan lines, the same colours, glyphs, blink rule and cursor
  // (its blink phase aside): only the cells' bytes and the blink phases can make the two
  // frames draw differently.
  bool SameLayoutAs(const DisplayModel& other) const;
  bool blink_enabled() const { return snapshot_.attribute.blink_enabled(); }
  bool text_blink_on() const { return text_blink_on_; }  // blinking text shows (16 frames on, 16 off)

 private:
  struct AttributeLook {
    uint32_t foreground = 0, background = 0, ink = 0;
    bool blinking = false;
    bool operator==(const AttributeLook&) const = default;
  };
  void Derive();

  DisplaySnapshot snapshot_;
  std::array<ScanLineSource, kScanLines> scan_lines_ = {};
  std::array<uint32_t, 16> colours_ = {};
  std::array<AttributeLook, 256> attribute_looks_ = {};
  bool line_graphics_ = false;
  bool text_blink_on_ = false;
  Cursor cursor_;
};

}  // namespace device
