// Bytes a terminal sends for keys, decoded into PC keys: escape sequences for the cursor
// block and function keys, control bytes, and text (UTF-8, or code page 437 bytes from a
// BBS client) mapped to code page 437. A pure function over bytes.
#pragma once
#include <string_view>
#include <vector>

#include "host/key_script.h"

namespace host {

enum class InputEncoding { kUtf8, kCp437 };

// Decodes the keys in bytes into keys (appended). Returns how many bytes were used: a
// sequence cut off at the end (an Esc that may begin one, part of a UTF-8 character) is
// left for the next call, unless flush says no more is coming (the short wait after an
// Esc has passed), when a lone Esc is the Esc key and broken bytes are dropped.
size_t DecodeTerminalInput(std::string_view bytes, InputEncoding encoding, bool flush,
                           std::vector<KeyStroke>& keys);

}  // namespace host
