// The viewer's own keyboard interrupt handler, on vector 9 while the viewer runs.
#pragma once

namespace roster {

// Stores each make code in LastScanCode, and 0 for a release or a byte from 80h up
// (the E0h prefix of the grey keys included). The BIOS handler is never chained to,
// so no key reaches the BIOS keyboard buffer or its shift state meanwhile.
void KeyboardInterruptHandler();

}  // namespace roster
