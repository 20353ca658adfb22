// A PC keyboard key as the front ends report it to the emulated keyboard.
#pragma once
#include <cstdint>

namespace host {

struct PcKey {
  uint8_t scan = 0;
  bool extended = false;  // a grey key, sent with an E0h prefix
};

// Keys of the typing area, whose character the user's layout decides (letters, digits,
// punctuation, space, the extra key of international keyboards).
bool IsTypingKey(const PcKey& key);

}  // namespace host
