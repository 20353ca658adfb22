// A PC keyboard key as the front ends report it to the emulated keyboard.
#pragma once
#include <cstdint>

#include "host/core/key_script.h"

namespace host {

struct PcKey {
  uint8_t scan = 0;
  bool extended = false;  // a grey key, sent with an E0h prefix
};

// Keys of the typing area, whose character the user's layout decides (letters, digits,
// punctuation, space, the extra key of international keyboards).
bool IsTypingKey(const PcKey& key);

// The stroke the emulated keyboard is handed for a key, with the character the user's
// layout gave it where there is one.
KeyStroke StrokeFor(const PcKey& key, int16_t layout_character = device::kNoLayoutCharacter);

}  // namespace host
