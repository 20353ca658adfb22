// SDL scancodes (key positions) to PC keyboard set-1 scan codes.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "host/core/pc_keys.h"

namespace host {

// False for keys a PC keyboard has no plain make code for (Pause, media keys, ...).
bool PcKeyForScancode(SDL_Scancode code, PcKey& key);

// Whether the character a typing key gave while Ctrl or Alt was held is one the layout
// types with them (AltGr+Q on a German layout gives @, Ctrl+Alt does on Windows, Option
// on a Mac) rather than a chord: X11 gives a bare Alt+Q the key's own q. key_character is
// the key's character with no modifier (SDL_GetKeyFromScancode). With Shift held, the
// key's shifted character is known only for letters; other keys are taken as chords.
bool IsLayoutCharacterOfChord(char32_t typed, char32_t key_character, bool shift);

}  // namespace host
