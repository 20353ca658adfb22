// Form entry, menu item 1.
#pragma once

#include <cstdint>

namespace form {
// Returns the key that closed the saved notice, for the menu to act on.
uint8_t FillInApplication();
}
