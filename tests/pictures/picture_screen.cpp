/*
 * Draws a crunched picture on the emulated screen and records which cells it changed, while a
 * separate walk over the same kind of stream measures its shape without drawing. Text and
 * RowWritten read the cells that Draw filled in. Text returns code page 437 bytes, so expected
 * UTF-8 wording has to pass through Cp437 before the two are compared.
 */
#include "tests/pictures/picture_screen.h"

#include "device/cp437.h"
#include "device/display.h"
#include "device/machine.h"
#include "screens/decoder.h"

namespace pictures_test {

std::string Screen::Text(int row, int column, int length) const {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(At(row, column + i).character);
  return text;
}

bool Screen::RowWritten(int row) const {
  for (int column = 1; column <= 80; ++column)
    if (At(row, column).written) return true;
  return false;
}

Screen Draw(const uint8_t* image, uint16_t destination, uint16_t length) {
  // Markers no picture uses: a smiley on magenta and a house on cyan, blinking.
  constexpr std::array<std::array<uint8_t, 2>, 2> kMarkers = {{{0x01, 0xD5}, {0x7F, 0xB3}}};
  Screen screen;
  device::PowerOn();
  for (const auto& marker : kMarkers) {
    device::VideoRam& memory = device::VideoMemory();
    for (size_t i = 0; i < memory.size(); i += 2) {
      memory[i] = marker[0];
      memory[i + 1] = marker[1];
    }
    screens::DrawScreenImage(image, destination, length);
    for (size_t i = 0; i < screen.cells.size(); ++i) {
      const uint8_t character = memory[i * 2];
      const uint8_t attribute = memory[i * 2 + 1];
      // A cell drawn as 01h D5h looks untouched in the first pass but differs from 7Fh B3h in the
      // second; the flag is never cleared, so one pass is enough.
      if (character != marker[0] || attribute != marker[1]) {
        screen.cells[i] = {character, attribute, true};
      }
    }
  }
  return screen;
}

std::string Cp437(const std::string& utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    // DecodeUtf8 moves pos on, which is what ends the loop.
    const int code = device::UnicodeToCp437(device::DecodeUtf8(utf8, pos));
    out += static_cast<char>(code < 0 ? '?' : code);
  }
  return out;
}

StreamShape Shape(const uint8_t* image, uint16_t length, uint16_t destination) {
  StreamShape shape;
  uint32_t line_start = destination, at = destination;
  auto cells = [&](int count) {
    // A run crossing the page end counts only its tail: ten cells from offset 3990 add 5.
    for (int i = 0; i < count; ++i, at += 2)
      if (at >= 4000) ++shape.video_bytes_past_page;
  };
  for (uint32_t i = 0; i < length;) {
    const uint8_t code = image[i++];
    if (code == 0x18) {
      ++shape.new_lines;
      // Steps from the line's start, not from where drawing stopped: destination 40 leads to 200.
      line_start += 160;
      at = line_start;
    } else if (code == 0x19) {
      if (i + 1 > length) { shape.cut_run = true; break; }
      cells(image[i++] + 1);
    } else if (code == 0x1A) {
      // Both the count and the character must remain; 1Ah 03h 'x' covers four cells.
      if (i + 2 > length) { shape.cut_run = true; break; }
      cells(image[i] + 1);
      i += 2;
    } else if (code >= 0x20) {
      cells(1);
    }
  }
  return shape;
}

}  // namespace pictures_test
