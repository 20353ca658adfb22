// SDL scancodes (key positions) to PC keyboard set-1 scan codes.
#pragma once
#include <SDL.h>

#include <cstdint>

namespace host {

struct PcKey {
  uint8_t scan = 0;
  bool extended = false;  // a grey key, sent with an E0h prefix
};

// False for keys a PC keyboard has no plain make code for (Pause, media keys, ...).
bool PcKeyForScancode(SDL_Scancode code, PcKey& key);

// Keys of the typing area, whose character the user's layout decides (letters, digits,
// punctuation, space, the extra key of international keyboards).
bool IsTypingKey(const PcKey& key);

}  // namespace host
