#include "host/key_script.h"

#include <cctype>
#include <charconv>
#include <cstring>

#include "device/cp437.h"

namespace host {

namespace {

struct NamedKey {
  const char* name;
  uint8_t scan;
  bool extended;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", 0x1C, false},  {"Esc", 0x01, false},      {"Up", 0x48, true},      {"Down", 0x50, true},
    {"Left", 0x4B, true},    {"Right", 0x4D, true},     {"PgUp", 0x49, true},    {"PgDn", 0x51, true},
    {"Home", 0x47, true},    {"End", 0x4F, true},       {"Ins", 0x52, true},     {"Del", 0x53, true},
    {"Backspace", 0x0E, false}, {"Tab", 0x0F, false},   {"Space", 0x39, false},  {"F1", 0x3B, false},
    {"F2", 0x3C, false},     {"F3", 0x3D, false},       {"F4", 0x3E, false},     {"F5", 0x3F, false},
    {"F6", 0x40, false},     {"F7", 0x41, false},       {"F8", 0x42, false},     {"F9", 0x43, false},
    {"F10", 0x44, false},    {"F11", 0x57, false},      {"F12", 0x58, false},    {"Shift", 0x2A, false},
    {"Ctrl", 0x1D, false},   {"Alt", 0x38, false},      {"KeypadUp", 0x48, false}, {"KeypadDown", 0x50, false},
};

// US positions of the printable ASCII characters: unshifted and shifted rows.
constexpr const char* kUnshifted = "1234567890-=qwertyuiop[]asdfghjkl;'`\\zxcvbnm,./ ";
constexpr const char* kShifted = "!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:\"~|ZXCVBNM<>? ";
constexpr uint8_t kScans[] = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
                              0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
                              0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
                              0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x39};
static_assert(sizeof kScans == 48);

constexpr uint8_t kInternationalKey = 0x56;  // the extra key left of Z on 102-key keyboards

std::string Describe(const std::string& token, size_t position) {
  return "token '" + token + "' at position " + std::to_string(position + 1);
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
    if (const char* at = std::strchr(kUnshifted, static_cast<int>(character)); at && character) {
      key.scan = kScans[at - kUnshifted];
      return true;
    }
    if (const char* at = std::strchr(kShifted, static_cast<int>(character)); at && character) {
      key.scan = kScans[at - kShifted];
      key.shift = true;
      return true;
    }
    return false;
  }
  const int code = device::UnicodeToCp437(character);
  if (code < 0x80) return false;  // no code page 437 code: the character is ignored
  key.scan = kInternationalKey;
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
    key.scan = 0x46;  // Ctrl with Pause/Break sends E0 46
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

bool ParseKeyScript(const std::string& script, std::vector<ScriptToken>& tokens, ScriptError& error) {
  tokens.clear();
  size_t i = 0;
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
      for (size_t pos = 0; pos < text.size();) {
        const char32_t character = device::DecodeUtf8(text, pos);
        KeyStroke key;
        if (KeyForCharacter(character, key)) token.keys.push_back(key);
      }
      tokens.push_back(std::move(token));
      continue;
    }
    while (i < script.size() && !std::isspace(static_cast<unsigned char>(script[i]))) ++i;
    const std::string word = script.substr(start, i - start);
    ScriptToken token;
    KeyStroke key;
    if (word.rfind("wait:", 0) == 0) {
      token.kind = TokenKind::kWait;
      if (!ParseCount(word.substr(5), token.frames)) {
        error.message = "bad frame count in " + Describe(word, start);
        return false;
      }
    } else if (word.rfind("hold:", 0) == 0 && word.size() > 5) {
      const size_t colon = word.rfind(':');
      token.kind = TokenKind::kHold;
      if (colon <= 5 || !ParseCount(word.substr(colon + 1), token.frames) ||
          !LookUpKey(word.substr(5, colon - 5), key)) {
        error.message = "bad hold (hold:KEY:FRAMES) in " + Describe(word, start);
        return false;
      }
      token.keys.push_back(key);
    } else if (word.rfind("text:", 0) == 0 || word.rfind("attrs:", 0) == 0 || word.rfind("png:", 0) == 0) {
      const size_t colon = word.find(':');
      token.kind = word[0] == 't' ? TokenKind::kDumpText : word[0] == 'a' ? TokenKind::kDumpAttributes
                                                                          : TokenKind::kDumpPng;
      token.path = word.substr(colon + 1);
      if (token.path.empty()) {
        error.message = "missing path in " + Describe(word, start);
        return false;
      }
    } else if (LookUpKey(word, key)) {
      token.keys.push_back(key);
    } else {
      error.message = "unknown key " + Describe(word, start);
      return false;
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

}  // namespace host
