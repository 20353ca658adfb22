// Headless key scripts: tokens separated by blanks, acted on in order.
//   a key name (Enter, Esc, Up, ..., F12, Ctrl-Break, Ctrl-A..Ctrl-Z, Shift, Ctrl, Alt, or one
//   printable character such as P, p, 1, !) presses that key: down 2 frames, up, 2 frames more;
//   "text" types each character the same way (UTF-8 in, code page 437 codes out);
//   wait:N lets N frames pass; hold:KEY:N holds KEY down for N frames (with the keyboard's
//   own repeats), then 2 frames more; text:PATH, attrs:PATH, png:PATH write that dump then.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/keyboard.h"
#include "host/core/message.h"

namespace host {

struct KeyStroke {
  uint8_t scan = 0;
  bool extended = false;
  bool shift = false;
  bool ctrl = false;
  int16_t layout_character = device::kNoLayoutCharacter;
};

enum class TokenKind { kPress, kHold, kWait, kDumpText, kDumpAttributes, kDumpPng };

// A token of a parsed script, kept small (a script may be megabytes): its keys and its
// path live in the script's own lists.
struct ScriptToken {
  TokenKind kind = TokenKind::kPress;
  uint32_t frames = 0;  // kWait, kHold
  uint32_t first = 0;   // kPress, kHold: its first key in KeyScript::keys; dumps: its path
  uint32_t count = 0;   // kPress: its keys, one per character ("text" gives several)
};

struct KeyScript {
  std::vector<ScriptToken> tokens;
  std::vector<KeyStroke> keys;
  std::vector<std::string> paths;

  std::span<const KeyStroke> KeysOf(const ScriptToken& token) const {
    return {keys.data() + token.first, token.kind == TokenKind::kHold ? 1u : token.count};
  }
  const std::string& PathOf(const ScriptToken& token) const { return paths[token.first]; }
};

// The longest key script read or parsed: fifteen times a four-hour soak's.
constexpr size_t kMaxKeyScriptBytes = 4 << 20;

struct ScriptError {
  std::string message;  // names the token and its position
};

// Parses a script; on error returns false with the error filled in. A UTF-8 byte-order
// mark at the start (a text editor's habit) is passed over.
bool ParseKeyScript(const std::string& script, KeyScript& parsed, ScriptError& error);

// A named key ("Enter", "PgDn", "x", ...); false for an unknown name.
bool LookUpKey(const std::string& name, KeyStroke& key);
// The key that types one character (US positions; other code page 437 characters on the
// extra key of international keyboards, with the character given by the layout).
bool KeyForCharacter(char32_t character, KeyStroke& key);

}  // namespace host
