#include "roster/keyboard_handler.h"

#include "device/display.h"
#include "roster/scroll_state.h"

namespace roster {

uint8_t LastScanCode = 0;

void KeyboardInterruptHandler() {
  // The handler runs natively: there are no registers to save and the data is in reach.
  const uint8_t code = device::ReadKeyboardPort();
  LastScanCode = (code & 0x80) != 0 ? 0 : code;
  device::AcknowledgeKeyboard();
  device::SignalEndOfInterrupt();
}

}  // namespace roster
