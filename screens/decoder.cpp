/*
 * Expands a crunched picture in one pass over its bytes. Codes below 20h change the attribute,
 * move the write position or start a run; the rest are stored as single cells. The attribute
 * carries over from cell to cell and across new lines.
 */
#include "screens/decoder.h"

#include "device/display.h"

namespace screens {

namespace {

// Video memory is a 32 KB window: offsets past its end go nowhere.
void StoreCells(uint32_t& at, uint8_t character, uint8_t attribute, int count) {
  device::VideoRam& memory = device::VideoMemory();
  for (int i = 0; i < count; ++i, at += 2) {
    if (at + 1 < memory.size()) {
      memory[at] = character;
      memory[at + 1] = attribute;
    }
  }
}

}  // namespace

void DrawScreenImage(const uint8_t* source, uint16_t destination, uint16_t length) {
  uint32_t line_start = destination;
  uint32_t at = destination;
  uint8_t attribute = 0x00;
  uint32_t remaining = length;
  const uint8_t* next = source;
  while (remaining > 0) {
    const uint8_t code = *next++;
    --remaining;
    if (code <= 0x0F) {
      attribute = static_cast<uint8_t>((attribute & 0xF0) | code);
    } else if (code <= 0x17) {
      // The mask keeps the blink bit and foreground: code 14h turns 8Fh into CFh.
      attribute = static_cast<uint8_t>((attribute & 0x8F) | ((code - kBackgroundCode) << 4));
    } else if (code == kNewLineCode) {
      // Counts from the line's start, not from at, so a picture drawn at offset 36 continues at
      // 196, in the same column.
      line_start += device::kRowBytes;
      at = line_start;
    } else if (code == kBlankRunCode) {
      if (remaining < 1) return;  // a cut run is not drawn
      StoreCells(at, ' ', attribute, *next++ + 1);
      --remaining;
    } else if (code == kCharacterRunCode) {
      if (remaining < 2) return;
      // Held as int, since a count byte of 255 means 256 cells.
      const int count = next[0] + 1;
      StoreCells(at, next[1], attribute, count);
      next += 2;
      remaining -= 2;
    } else if (code == kBlinkCode) {
      attribute ^= 0x80;
    } else if (code <= 0x1F) {
      // 1Ch-1Fh: ignored
    } else {
      StoreCells(at, code, attribute, 1);
    }
  }
}

}  // namespace screens
