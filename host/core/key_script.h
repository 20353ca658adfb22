// Headless key scripts: tokens separated by blanks, acted on in order.
//   a key name (Enter, Esc, Up, ..., F12, Ctrl-Break, Ctrl-A..Ctrl-Z, Shift, Ctrl, Alt, or one
//   printable character such as P, p, 1, !) presses that key: down 2 frames, up, 2 frames more;
//   "text" types each character the same way (UTF-8 in, code page 437 codes out);
//   wait:N lets N frames pass; hold:KEY:N holds KEY down for N frames (with the keyboard's
//   own repeats), then 2 frames more; text:PATH, attrs:PATH, png:PATH write that dump then.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "device/keyboard.h"

namespace host {

struct KeyStroke {
  uint8_t scan = 0;
  bool extended = false;
  bool shift = false;
  bool ctrl = false;
  int16_t layout_character = device::kNoLayoutCharacter;
};

enum class TokenKind { kPress, kHold, kWait, kDumpText, kDumpAttributes, kDumpPng };

struct ScriptToken {
  TokenKind kind = TokenKind::kPress;
  std::vector<KeyStroke> keys;  // kPress: one per character ("text" gives several)
  int64_t frames = 0;           // kWait, kHold
  std::string path;             // dumps
};

struct ScriptError {
  std::string message;  // names the token and its position
};

// Text from the command line as a message can show it: control bytes, a backslash and bytes
// that are not UTF-8 escaped as \xNN.
std::string Printable(const std::string& text);

// Parses a script; on error returns false with the error filled in.
bool ParseKeyScript(const std::string& script, std::vector<ScriptToken>& tokens, ScriptError& error);

// A named key ("Enter", "PgDn", "x", ...); false for an unknown name.
bool LookUpKey(const std::string& name, KeyStroke& key);
// The key that types one character (US positions; other code page 437 characters on the
// extra key of international keyboards, with the character given by the layout).
bool KeyForCharacter(char32_t character, KeyStroke& key);

}  // namespace host
