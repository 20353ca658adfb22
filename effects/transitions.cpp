// The transition selectors and the palette table they share.
#include "effects/transitions.h"

#include <cstddef>

#include "device/display.h"
#include "effects/screen_effects.h"

namespace effects {

std::array<uint8_t, 768> SavedPalette = {};

void SavePalette() {
  for (int index = 0; index < 256; ++index) {
    uint8_t* entry = &SavedPalette[static_cast<size_t>(index) * 3];
    device::ReadDacEntry(static_cast<uint8_t>(index), entry[0], entry[1], entry[2]);
  }
}

void RestorePalette() {
  for (int index = 0; index < 256; ++index) {
    const uint8_t* entry = &SavedPalette[static_cast<size_t>(index) * 3];
    device::WriteDacEntry(static_cast<uint8_t>(index), entry[0], entry[1], entry[2]);
  }
}

// Only the closing types the program selects are built; the fade and the wipes (1, 3, 4, 5)
// never run, so any other type is the palette save alone.
void CloseScreen(uint8_t type) {
  SavePalette();
  if (type == 6) SquashScreen();
  else if (type == 7) CollapseScreen();
}

// Likewise the fade up (type 1) is never selected: only the expand follows the restore.
void OpenScreen(uint8_t type) {
  RestorePalette();
  if (type == 3) ExpandScreen();
}

}  // namespace effects
