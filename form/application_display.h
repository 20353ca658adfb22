// The display of the stored application, menu item 2.
#pragma once

#include <cstdint>

namespace form {
// Returns the key that closed the display, for the menu to act on.
uint8_t ShowApplication();
}
