/*
 * Switches the text cursor off and on through its shape.
 */
#include "screens/cursor.h"

#include "device/display.h"

namespace screens {
void HideCursor() { device::SetCursorShape(0x20, 0x20); }
void ShowCursor() { device::SetCursorShape(0x0C, 0x0D); }
}  // namespace screens
