// The page's keys: KeyboardEvent.code (the key's position) to PC set-1 scan codes, and
// KeyboardEvent.key to the character the applicant's layout gives, as the window does.
#pragma once
#include <cstdint>
#include <string_view>

#include "device/keyboard.h"
#include "host/core/pc_keys.h"

namespace web {

// False for a position a PC keyboard has no plain make code for (Pause, media keys, ...).
bool PcKeyForDomCode(std::string_view code, host::PcKey& key);

// What a key going down gives the emulated keyboard. key is KeyboardEvent.key; with Ctrl
// or Alt held (not AltGr) a typing key types no character of the layout's, so the BIOS
// makes its Ctrl or Alt code from the scan code.
struct KeyPress {
  bool press = false;  // false: the key does nothing (a dead key, a character CP437 lacks)
  int16_t layout_character = device::kNoLayoutCharacter;
};
KeyPress PressFor(const host::PcKey& key, std::string_view dom_key, bool ctrl_or_alt);

}  // namespace web
