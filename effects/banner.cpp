// The bouncing banner: a line of text drawn one column further along its row each frame,
// turning at column 1 and at 79 less its length, until the keyboard reports a key going down.
#include "effects/banner.h"

#include "device/console.h"
#include "device/display.h"
#include "device/runtime.h"
#include "effects/transitions.h"

namespace effects {

void BounceBanner(uint8_t row, uint8_t colour, device::ShortString<255> text) {
  int16_t column = 3;
  bool moving_right = true;
  const uint8_t limit = static_cast<uint8_t>(79 - text.length);
  do {
    device::TextAttribute = colour;  // the whole byte: background and blink included
    device::MoveCursor(static_cast<uint8_t>(column), row);
    device::WriteText(text);
    device::CheckIO();
    column = static_cast<int16_t>(moving_right ? column + 1 : column - 1);
    if (column > limit - 1) moving_right = false;
    if (column < 2) moving_right = true;
    device::WaitVerticalRetrace();
    DrainKeyboard();
    // Bit 7 set: the keyboard last sent a release or a prefix byte, so no key has gone down.
  } while (device::ReadKeyboardPort() >= 0x80);
  device::MoveCursor(1, row);
  device::DeleteLine();
}

}  // namespace effects
