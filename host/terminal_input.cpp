#include "host/terminal_input.h"

#include "device/cp437.h"

namespace host {

namespace {

constexpr uint8_t kEsc = 0x1B;

KeyStroke Key(uint8_t scan, bool extended = false) {
  KeyStroke key;
  key.scan = scan;
  key.extended = extended;
  return key;
}

// xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl).
void ApplyModifiers(KeyStroke& key, int modifiers) {
  if (modifiers < 2) return;
  const int bits = modifiers - 1;
  key.shift = (bits & 1) != 0;
  key.ctrl = (bits & 4) != 0;
}

// The key of a final byte after CSI or SS3 (arrows, Home, End, F1-F4).
bool LetterKey(char final, KeyStroke& key) {
  switch (final) {
    case 'A': key = Key(0x48, true); return true;
    case 'B': key = Key(0x50, true); return true;
    case 'C': key = Key(0x4D, true); return true;
    case 'D': key = Key(0x4B, true); return true;
    case 'H': key = Key(0x47, true); return true;
    case 'F': key = Key(0x4F, true); return true;
    case 'E': key = Key(0x4C); return true;  // keypad 5
    case 'P': key = Key(0x3B); return true;
    case 'Q': key = Key(0x3C); return true;
    case 'R': key = Key(0x3D); return true;
    case 'S': key = Key(0x3E); return true;
    case 'Z': key = Key(0x0F); key.shift = true; return true;  // back-tab
    default: return false;
  }
}

// The key of CSI n ~ (VT220 editing and function keys).
bool TildeKey(int n, KeyStroke& key) {
  switch (n) {
    case 1: case 7: key = Key(0x47, true); return true;
    case 2: key = Key(0x52, true); return true;
    case 3: key = Key(0x53, true); return true;
    case 4: case 8: key = Key(0x4F, true); return true;
    case 5: key = Key(0x49, true); return true;
    case 6: key = Key(0x51, true); return true;
    case 11: case 12: case 13: case 14: case 15: key = Key(static_cast<uint8_t>(0x3B + n - 11)); return true;
    case 17: case 18: case 19: case 20: case 21: key = Key(static_cast<uint8_t>(0x40 + n - 17)); return true;
    case 23: key = Key(0x57); return true;
    case 24: key = Key(0x58); return true;
    default: return false;
  }
}

// A control byte (00h-1Fh, 7Fh) that is not Esc.
bool ControlKey(uint8_t byte, KeyStroke& key) {
  switch (byte) {
    case 0x03: key = Key(0x46, true); key.ctrl = true; return true;  // Ctrl-C: Ctrl-Break
    case 0x08: case 0x7F: key = Key(0x0E); return true;
    case 0x09: key = Key(0x0F); return true;
    case 0x0A: case 0x0D: key = Key(0x1C); return true;
    case 0x00: key = Key(0x39); key.ctrl = true; return true;  // Ctrl-Space
    default: break;
  }
  if (byte >= 0x01 && byte <= 0x1A) {
    if (!KeyForCharacter(static_cast<char32_t>('a' + byte - 1), key)) return false;
    key.ctrl = true;
    return true;
  }
  return false;  // 1Ch-1Fh: Ctrl with punctuation, not wanted here
}

enum class Parse { kKey, kIgnored, kIncomplete };

// An escape sequence at bytes[0] == Esc; length set to its bytes.
Parse ParseEscape(std::string_view bytes, KeyStroke& key, size_t& length) {
  if (bytes.size() < 2) return Parse::kIncomplete;
  const char kind = bytes[1];
  if (kind == 'O') {  // SS3: application cursor keys and F1-F4
    if (bytes.size() < 3) return Parse::kIncomplete;
    length = 3;
    return LetterKey(bytes[2], key) ? Parse::kKey : Parse::kIgnored;
  }
  if (kind != '[') {
    length = 1;  // Esc, then whatever follows on its own
    key = Key(0x01);
    return Parse::kKey;
  }
  // CSI: parameters (digits and ';'), then a final byte 40h-7Eh.
  size_t i = 2;
  if (i < bytes.size() && bytes[i] == '[') {  // Linux console F1-F5: CSI [ A .. E
    if (i + 1 >= bytes.size()) return Parse::kIncomplete;
    length = 4;
    const char f = bytes[i + 1];
    if (f < 'A' || f > 'E') return Parse::kIgnored;
    key = Key(static_cast<uint8_t>(0x3B + (f - 'A')));
    return Parse::kKey;
  }
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  for (; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      if (count < 4 && params[count] < 10000) params[count] = params[count] * 10 + (c - '0');
    } else if (c == ';' || c == ':') {
      ++count;
    } else if (c >= 0x20 && c < 0x40) {
      // other parameter and intermediate bytes (?, >, $, space ...): kept to the final byte
    } else {
      break;
    }
  }
  if (i >= bytes.size()) return Parse::kIncomplete;
  length = i + 1;
  const unsigned char final = static_cast<unsigned char>(bytes[i]);
  if (final < 0x40 || final > 0x7E) {
    length = i;  // not a sequence after all: drop what came so far
    return Parse::kIgnored;
  }
  if (final == '~') {
    if (!TildeKey(params[0], key)) return Parse::kIgnored;
    ApplyModifiers(key, params[1]);
    return Parse::kKey;
  }
  if (!LetterKey(static_cast<char>(final), key)) return Parse::kIgnored;
  if (final != 'Z') ApplyModifiers(key, params[1]);
  return Parse::kKey;
}

// Length of the UTF-8 character beginning with lead (1 for a stray byte).
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

void AddCharacter(int cp437, std::vector<KeyStroke>& keys) {
  if (cp437 < 0) return;  // no code page 437 code: ignored
  KeyStroke key;
  if (!KeyForCharacter(device::Cp437ToUnicode(static_cast<uint8_t>(cp437)), key)) return;
  keys.push_back(key);
}

}  // namespace

size_t DecodeTerminalInput(std::string_view bytes, InputEncoding encoding, bool flush,
                           std::vector<KeyStroke>& keys) {
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    KeyStroke key;
    if (byte == kEsc) {
      size_t length = 1;
      const Parse parse = ParseEscape(bytes.substr(i), key, length);
      if (parse == Parse::kIncomplete) {
        if (!flush) return i;
        // Nothing more came: a lone Esc is the Esc key, a cut-off sequence is dropped.
        if (bytes.size() - i == 1) keys.push_back(Key(0x01));
        return bytes.size();
      }
      if (parse == Parse::kKey) keys.push_back(key);
      i += length;
    } else if (byte < 0x20 || byte == 0x7F) {
      if (ControlKey(byte, key)) keys.push_back(key);
      ++i;
    } else if (byte < 0x80 || encoding == InputEncoding::kCp437) {
      AddCharacter(byte, keys);
      ++i;
    } else {
      const size_t length = Utf8Length(byte);
      if (i + length > bytes.size()) {
        if (!flush) return i;
        return bytes.size();
      }
      const std::string one(bytes.substr(i, length));
      size_t pos = 0;
      const char32_t character = device::DecodeUtf8(one, pos);
      if (character != 0xFFFD) AddCharacter(device::UnicodeToCp437(character), keys);
      i += pos > 0 ? pos : 1;
    }
  }
  return i;
}

}  // namespace host
