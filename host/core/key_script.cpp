#include "host/core/key_script.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "device/cp437.h"
#include "device/scan_codes.h"

namespace host {

namespace {

namespace scan = device::scan;

struct NamedKey {
  const char* name;
  uint8_t scan;
  bool extended;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", scan::kEnter, false}, {"Esc", scan::kEsc, false}, {"Up", scan::kUp, true}, {"Down", scan::kDown, true},
    {"Left", scan::kLeft, true}, {"Right", scan::kRight, true}, {"PgUp", scan::kPgUp, true},
    {"PgDn", scan::kPgDn, true}, {"Home", scan::kHome, true}, {"End", scan::kEnd, true}, {"Ins", scan::kIns, true},
    {"Del", scan::kDel, true}, {"Backspace", scan::kBackspace, false}, {"Tab", scan::kTab, false},
    {"Space", scan::kSpace, false}, {"F1", scan::kF1, false}, {"F2", scan::kF2, false}, {"F3", scan::kF3, false},
    {"F4", scan::kF4, false}, {"F5", scan::kF5, false}, {"F6", scan::kF6, false}, {"F7", scan::kF7, false},
    {"F8", scan::kF8, false}, {"F9", scan::kF9, false}, {"F10", scan::kF10, false}, {"F11", scan::kF11, false},
    {"F12", scan::kF12, false}, {"Shift", scan::kLeftShift, false}, {"Ctrl", scan::kCtrl, false},
    {"Alt", scan::kAlt, false}, {"KeypadUp", scan::kUp, false}, {"KeypadDown", scan::kDown, false},
};

// US positions of the printable ASCII characters: the rows of the typing area, each a run
// of consecutive scan codes from its first key, unshifted and shifted, then the space bar.
struct TypingRow {
  uint8_t first;
  const char* unshifted;
  const char* shifted;
};
constexpr TypingRow kTypingRows[] = {
    {scan::kDigit1, "1234567890-=", "!@#$%^&*()_+"},
    {scan::kQ, "qwertyuiop[]", "QWERTYUIOP{}"},
    {scan::kA, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {scan::kBackslash, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {scan::kSpace, " ", " "},
};

}  // namespace

namespace {

std::string Describe(const std::string& token, size_t position) {
  return "token '" + Printable(token) + "' at position " + std::to_string(position + 1);
}

bool ParseCount(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && value >= 0 && value <= 100'000'000;
}

}  // namespace

bool KeyForCharacter(char32_t character, KeyStroke& key) {
  key = KeyStroke{};
  if (character < 0x80) {
    for (const TypingRow& row : kTypingRows)
      for (bool shifted : {false, true}) {
        const char* keys = shifted ? row.shifted : row.unshifted;
        if (const char* at = std::strchr(keys, static_cast<int>(character)); at && character) {
          key.scan = static_cast<uint8_t>(row.first + (at - keys));
          key.shift = shifted;
          return true;
        }
      }
    return false;
  }
  const int code = device::UnicodeToCp437(character);
  if (code < 0x80) return false;  // no code page 437 code: the character is ignored
  key.scan = scan::kInternational;
  key.layout_character = static_cast<int16_t>(code);
  return true;
}

bool LookUpKey(const std::string& name, KeyStroke& key) {
  key = KeyStroke{};
  for (const NamedKey& named : kNamedKeys) {
    if (name == named.name) {
      key.scan = named.scan;
      key.extended = named.extended;
      return true;
    }
  }
  if (name == "Ctrl-Break") {
    key.scan = scan::kBreak;  // Ctrl with Pause/Break sends E0 46
    key.extended = true;
    key.ctrl = true;
    return true;
  }
  if (name.size() == 6 && name.rfind("Ctrl-", 0) == 0 && std::isalpha(static_cast<unsigned char>(name[5]))) {
    if (!KeyForCharacter(static_cast<char32_t>(std::tolower(static_cast<unsigned char>(name[5]))), key)) return false;
    key.ctrl = true;
    return true;
  }
  size_t pos = 0;
  const char32_t character = device::DecodeUtf8(name, pos);
  if (pos == name.size() && character > 0x20 && character != 0xFFFD) return KeyForCharacter(character, key);
  return false;
}

bool ParseKeyScript(const std::string& script, KeyScript& parsed, ScriptError& error) {
  parsed = KeyScript{};
  if (script.size() > kMaxKeyScriptBytes) {
    error.message = "the script is " + std::to_string(script.size()) + " bytes, more than the " +
                    std::to_string(kMaxKeyScriptBytes >> 20) + " MiB a key script may be";
    return false;
  }
  const auto add_key = [&](const KeyStroke& key) { parsed.keys.push_back(key); };
  const auto first_key = [&] { return static_cast<uint32_t>(parsed.keys.size()); };
  size_t i = script.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < script.size()) {
    if (std::isspace(static_cast<unsigned char>(script[i]))) {
      ++i;
      continue;
    }
    const size_t start = i;
    if (script[i] == '"' && i + 1 < script.size()) {
      // "text": up to the closing quote; \" and \\ stand for themselves.
      std::string text;
      ++i;
      bool closed = false;
      while (i < script.size()) {
        if (script[i] == '\\' && i + 1 < script.size() && (script[i + 1] == '"' || script[i + 1] == '\\')) {
          text += script[i + 1];
          i += 2;
        } else if (script[i] == '"') {
          closed = true;
          ++i;
          break;
        } else {
          text += script[i++];
        }
      }
      if (!closed) {
        error.message = "unterminated text " + Describe(script.substr(start, 20), start);
        return false;
      }
      ScriptToken token;
      token.first = first_key();
      for (size_t pos = 0; pos < text.size();) {
        const char32_t character = device::DecodeUtf8(text, pos);
        KeyStroke key;
        if (KeyForCharacter(character, key)) add_key(key);
      }
      token.count = first_key() - token.first;
      parsed.tokens.push_back(token);
      continue;
    }
    while (i < script.size() && !std::isspace(static_cast<unsigned char>(script[i]))) ++i;
    const std::string word = script.substr(start, i - start);
    ScriptToken token;
    KeyStroke key;
    int64_t frames = 0;
    if (word.rfind("wait:", 0) == 0) {
      token.kind = TokenKind::kWait;
      if (!ParseCount(word.substr(5), frames)) {
        error.message = "bad frame count in " + Describe(word, start);
        return false;
      }
    } else if (word.rfind("hold:", 0) == 0 && word.size() > 5) {
      const size_t colon = word.rfind(':');
      token.kind = TokenKind::kHold;
      if (colon <= 5 || !ParseCount(word.substr(colon + 1), frames) ||
          !LookUpKey(word.substr(5, colon - 5), key)) {
        error.message = "bad hold (hold:KEY:FRAMES) in " + Describe(word, start);
        return false;
      }
      token.first = first_key();
      token.count = 1;
      add_key(key);
    } else if (word.rfind("text:", 0) == 0 || word.rfind("attrs:", 0) == 0 || word.rfind("png:", 0) == 0) {
      const size_t colon = word.find(':');
      token.kind = word[0] == 't' ? TokenKind::kDumpText : word[0] == 'a' ? TokenKind::kDumpAttributes
                                                                          : TokenKind::kDumpPng;
      if (colon + 1 == word.size()) {
        error.message = "missing path in " + Describe(word, start);
        return false;
      }
      token.first = static_cast<uint32_t>(parsed.paths.size());
      parsed.paths.push_back(word.substr(colon + 1));
    } else if (LookUpKey(word, key)) {
      token.first = first_key();
      token.count = 1;
      add_key(key);
    } else {
      error.message = "unknown key " + Describe(word, start);
      return false;
    }
    token.frames = static_cast<uint32_t>(frames);
    parsed.tokens.push_back(token);
  }
  return true;
}

}  // namespace host
