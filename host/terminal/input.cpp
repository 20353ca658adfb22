#include "host/terminal/input.h"

#include "device/cp437.h"
#include "device/scan_codes.h"

namespace host {

namespace {

namespace scan = device::scan;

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
    case 'A': key = Key(scan::kUp, true); return true;
    case 'B': key = Key(scan::kDown, true); return true;
    case 'C': key = Key(scan::kRight, true); return true;
    case 'D': key = Key(scan::kLeft, true); return true;
    case 'H': key = Key(scan::kHome, true); return true;
    case 'F': key = Key(scan::kEnd, true); return true;
    case 'E': key = Key(scan::kKeypad5); return true;  // keypad 5
    case 'P': key = Key(scan::kF1); return true;
    case 'Q': key = Key(scan::kF2); return true;
    case 'R': key = Key(scan::kF3); return true;
    case 'S': key = Key(scan::kF4); return true;
    case 'Z': key = Key(scan::kTab); key.shift = true; return true;  // back-tab
    default: return false;
  }
}

// The key of CSI n ~ (VT220 editing and function keys).
bool TildeKey(int n, KeyStroke& key) {
  switch (n) {
    case 1: case 7: key = Key(scan::kHome, true); return true;
    case 2: key = Key(scan::kIns, true); return true;
    case 3: key = Key(scan::kDel, true); return true;
    case 4: case 8: key = Key(scan::kEnd, true); return true;
    case 5: key = Key(scan::kPgUp, true); return true;
    case 6: key = Key(scan::kPgDn, true); return true;
    case 11: case 12: case 13: case 14: case 15: key = Key(scan::FunctionKey(n - 10)); return true;
    case 17: case 18: case 19: case 20: case 21: key = Key(scan::FunctionKey(n - 11)); return true;
    case 23: key = Key(scan::kF11); return true;
    case 24: key = Key(scan::kF12); return true;
    default: return false;
  }
}

// A control byte (00h-1Fh, 7Fh) that is not Esc.
bool ControlKey(uint8_t byte, KeyStroke& key) {
  switch (byte) {
    case 0x03: key = Key(scan::kBreak, true); key.ctrl = true; return true;  // Ctrl-C: Ctrl-Break
    case 0x08: case 0x7F: key = Key(scan::kBackspace); return true;
    case 0x09: key = Key(scan::kTab); return true;
    case 0x0A: case 0x0D: key = Key(scan::kEnter); return true;
    case 0x00: key = Key(scan::kSpace); key.ctrl = true; return true;  // Ctrl-Space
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

// Kitty keyboard protocol key codes of the keys that have no character.
constexpr int kKittyKeypad0 = 57399;
constexpr int kKittyLeftShift = 57441;

bool KittyFunctionalKey(int code, KeyStroke& key) {
  switch (code) {
    case 27: key = Key(scan::kEsc); return true;
    case 13: key = Key(scan::kEnter); return true;
    case 9: key = Key(scan::kTab); return true;
    case 8: case 127: key = Key(scan::kBackspace); return true;
    case 57358: key = Key(scan::kCapsLock); return true;  // Caps Lock
    case 57359: key = Key(scan::kScrollLock); return true;  // Scroll Lock
    case 57360: key = Key(scan::kNumLock); return true;  // Num Lock
    case kKittyLeftShift: key = Key(scan::kLeftShift); return true;
    case kKittyLeftShift + 1: key = Key(scan::kCtrl); return true;        // left Ctrl
    case kKittyLeftShift + 2: key = Key(scan::kAlt); return true;        // left Alt
    case kKittyLeftShift + 6: key = Key(scan::kRightShift); return true;        // right Shift
    case kKittyLeftShift + 7: key = Key(scan::kCtrl, true); return true;  // right Ctrl
    case kKittyLeftShift + 8: key = Key(scan::kAlt, true); return true;  // right Alt
    case 57409: key = Key(scan::kDel); return true;        // keypad .
    case 57410: key = Key(scan::kSlash, true); return true;  // keypad /
    case 57411: key = Key(scan::kKeypadMultiply); return true;        // keypad *
    case 57412: key = Key(scan::kKeypadMinus); return true;        // keypad -
    case 57413: key = Key(scan::kKeypadPlus); return true;        // keypad +
    case 57414: key = Key(scan::kEnter, true); return true;  // keypad Enter
    default: break;
  }
  static constexpr uint8_t kKeypadDigits[10] = {scan::kIns,  scan::kEnd,     scan::kDown,  scan::kPgDn,
                                                scan::kLeft, scan::kKeypad5, scan::kRight, scan::kHome,
                                                scan::kUp,   scan::kPgUp};
  if (code >= kKittyKeypad0 && code < kKittyKeypad0 + 10) {
    key = Key(kKeypadDigits[code - kKittyKeypad0]);
    return true;
  }
  // Keypad cursor block without Num Lock: left, right, up, down, PgUp, PgDn, Home, End, Ins, Del.
  static constexpr uint8_t kKeypadMoves[10] = {scan::kLeft, scan::kRight, scan::kUp,  scan::kDown, scan::kPgUp,
                                               scan::kPgDn, scan::kHome,  scan::kEnd, scan::kIns,  scan::kDel};
  if (code >= 57417 && code <= 57426) {
    key = Key(kKeypadMoves[code - 57417]);
    return true;
  }
  return false;
}

constexpr int kMaxParameters = 4;
constexpr int kMaxParts = 4;

// CSI parameters: up to 4 fields separated by ';', each of up to 4 parts separated by
// ':'; -1 where a part is missing.
struct CsiParameters {
  int value[kMaxParameters][kMaxParts];
  bool private_marker = false;  // '?', '<', '>' or '=' first: a reply, not a key
  int get(int field, int part, int missing) const {
    const int v = value[field][part];
    return v < 0 ? missing : v;
  }
};

// A key from the kitty keyboard protocol: CSI code:shifted:base ; mods:event ; text u,
// or the legacy forms CSI 1;mods:event letter and CSI n;mods:event ~ with an event type.
Parse KittyKey(const CsiParameters& p, unsigned char final, TerminalKey& out) {
  const int modifiers = p.get(1, 0, 1) - 1;
  const int event = p.get(1, 1, 1);
  if (event == 2) return Parse::kIgnored;  // the terminal's repeats: the keyboard makes its own
  out.action = event == 3 ? KeyAction::kUp : KeyAction::kDown;
  KeyStroke& key = out.stroke;
  if (final == '~') {
    if (!TildeKey(p.get(0, 0, 0), key)) return Parse::kIgnored;
    return Parse::kKey;
  }
  if (final != 'u') return LetterKey(static_cast<char>(final), key) ? Parse::kKey : Parse::kIgnored;
  const int code = p.get(0, 0, 0);
  if (KittyFunctionalKey(code, key)) return Parse::kKey;
  // A character key: its place on a US keyboard, from the base layout key when given.
  const int base = p.get(0, 2, code);
  const int text = p.get(2, 0, -1);
  if ((modifiers & 4) && (base == 'c' || code == 'c')) {  // Ctrl-C: Ctrl-Break (Ctrl is down already)
    key = Key(scan::kBreak, true);
    return Parse::kKey;
  }
  const int layout = text >= 0 ? device::UnicodeToCp437(static_cast<char32_t>(text)) : -1;
  if (text >= 0 && layout < 0) return Parse::kIgnored;  // no code page 437 code: ignored
  // Keys that are not on a US keyboard are the extra key, down and up alike.
  const int position = base > 0 && base < 0x80 ? base : device::UnicodeToCp437(static_cast<char32_t>(base));
  if (position <= 0 || !KeyForCharacter(device::Cp437ToUnicode(static_cast<uint8_t>(position)), key))
    return Parse::kIgnored;
  key.shift = false;
  key.layout_character = static_cast<int16_t>(out.action == KeyAction::kDown ? layout : -1);
  return Parse::kKey;
}

// An escape sequence at bytes[0] == Esc; length set to its bytes.
Parse ParseEscape(std::string_view bytes, TerminalKey& out, size_t& length) {
  KeyStroke& key = out.stroke;
  if (bytes.size() < 2) return Parse::kIncomplete;
  const char kind = bytes[1];
  if (kind == 'O') {  // SS3: application cursor keys and F1-F4
    if (bytes.size() < 3) return Parse::kIncomplete;
    length = 3;
    return LetterKey(bytes[2], key) ? Parse::kKey : Parse::kIgnored;
  }
  if (kind == ']' || kind == 'P') {
    // A reply string to a query (OSC 4 ; n ; rgb:..., DCS 1 + r ...), skipped up to its
    // end (BEL or ST); anything else is Esc and what follows (Alt+] from a terminal).
    if (bytes.size() < 3) return Parse::kIncomplete;
    const char first = bytes[2];
    const bool reply = kind == ']' ? (first >= '0' && first <= '9') : (first == '0' || first == '1' || first == '>');
    if (reply) {
      constexpr size_t kLongestReply = 512;
      for (size_t i = 3; i < bytes.size() && i < kLongestReply; ++i) {
        if (kind == ']' && bytes[i] == '\a') {
          length = i + 1;
          return Parse::kIgnored;
        }
        if (bytes[i] == '\x1b') {
          if (i + 1 >= bytes.size()) return Parse::kIncomplete;
          length = bytes[i + 1] == '\\' ? i + 2 : i;  // ST; another Esc: the string was cut off
          return Parse::kIgnored;
        }
      }
      if (bytes.size() < kLongestReply) return Parse::kIncomplete;
    }
  }
  if (kind != '[') {
    length = 1;  // Esc, then whatever follows on its own
    key = Key(scan::kEsc);
    return Parse::kKey;
  }
  // CSI: parameters (digits, ';' and ':'), then a final byte 40h-7Eh.
  size_t i = 2;
  if (i < bytes.size() && bytes[i] == '[') {  // Linux console F1-F5: CSI [ A .. E
    if (i + 1 >= bytes.size()) return Parse::kIncomplete;
    length = 4;
    const char f = bytes[i + 1];
    if (f < 'A' || f > 'E') return Parse::kIgnored;
    key = Key(scan::FunctionKey(1 + (f - 'A')));
    return Parse::kKey;
  }
  CsiParameters p;
  for (auto& field : p.value)
    for (int& part : field) part = -1;
  int field = 0, part = 0;
  bool has_event = false;  // a sub-parameter after the modifiers: the kitty protocol
  // No key's sequence is this long: what never ends (a flood of digits) is dropped as it
  // comes, so that it is not kept waiting for its final byte.
  constexpr size_t kLongestSequence = 64;
  for (; i < bytes.size(); ++i) {
    if (i >= kLongestSequence) {
      length = i;
      return Parse::kIgnored;
    }
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= '0' && c <= '9') {
      if (field < kMaxParameters && part < kMaxParts) {
        int& v = p.value[field][part];
        if (v < 0) v = 0;
        if (v < 10'000'000) v = v * 10 + (c - '0');
      }
    } else if (c == ';') {
      ++field;
      part = 0;
    } else if (c == ':') {
      ++part;
      if (field == 1) has_event = true;
    } else if (c == '?' || c == '<' || c == '>' || c == '=') {
      p.private_marker = true;
    } else if (c >= 0x20 && c < 0x40) {
      // intermediate bytes ($, space, ...): kept to the final byte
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
  if (p.private_marker) return Parse::kIgnored;  // a reply to a query
  if (final == 'u' || has_event) return KittyKey(p, final, out);
  if (final == '~') {
    if (!TildeKey(p.get(0, 0, 0), key)) return Parse::kIgnored;
    ApplyModifiers(key, p.get(1, 0, 0));
    return Parse::kKey;
  }
  if (!LetterKey(static_cast<char>(final), key)) return Parse::kIgnored;
  if (final != 'Z') ApplyModifiers(key, p.get(1, 0, 0));
  return Parse::kKey;
}

enum class Utf8 { kCharacter, kCutOff, kNone };

// The UTF-8 character at bytes[0] (a high byte), as RFC 3629 allows it: its length and
// code point; kCutOff when what came so far may begin one; kNone when it is no UTF-8.
Utf8 Utf8Character(std::string_view bytes, size_t& length, char32_t& character) {
  const uint8_t lead = static_cast<uint8_t>(bytes[0]);
  uint8_t low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, character = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, character = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, character = lead & 0x07;
  else return Utf8::kNone;
  if (lead == 0xE0) low = 0xA0;        // no overlong forms
  if (lead == 0xED) high = 0x9F;       // no surrogates
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;       // nothing past U+10FFFF
  for (size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return Utf8::kCutOff;
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return Utf8::kNone;
    character = character << 6 | (byte & 0x3F);
  }
  return Utf8::kCharacter;
}

void AddCharacter(int cp437, std::vector<TerminalKey>& keys) {
  if (cp437 < 0) return;  // no code page 437 code: ignored
  KeyStroke key;
  if (!KeyForCharacter(device::Cp437ToUnicode(static_cast<uint8_t>(cp437)), key)) return;
  keys.push_back({key});
}

}  // namespace

size_t DecodeTerminalInput(std::string_view bytes, InputEncoding encoding, bool flush,
                           std::vector<TerminalKey>& keys) {
  size_t i = 0;
  while (i < bytes.size()) {
    const uint8_t byte = static_cast<uint8_t>(bytes[i]);
    KeyStroke key;
    if (byte == kEsc) {
      size_t length = 1;
      TerminalKey escaped;
      const Parse parse = ParseEscape(bytes.substr(i), escaped, length);
      if (parse == Parse::kIncomplete) {
        if (!flush) return i;
        // Nothing more came: a lone Esc is the Esc key, a cut-off sequence is dropped.
        if (bytes.size() - i == 1) keys.push_back({Key(scan::kEsc)});
        return bytes.size();
      }
      if (parse == Parse::kKey) keys.push_back(escaped);
      i += length;
    } else if (byte < 0x20 || byte == 0x7F) {
      if (ControlKey(byte, key)) keys.push_back({key});
      ++i;
    } else if (byte < 0x80) {
      AddCharacter(byte, keys);
      ++i;
    } else {
      // UTF-8 from either kind of terminal: a BBS client's board may pass a UTF-8
      // terminal's keys on as they come. A character code page 437 lacks is ignored; a
      // byte that begins no UTF-8 is a code page 437 character from a BBS client, and
      // nothing from a UTF-8 terminal.
      size_t length = 1;
      char32_t character = 0;
      switch (Utf8Character(bytes.substr(i), length, character)) {
        case Utf8::kCharacter:
          AddCharacter(device::UnicodeToCp437(character), keys);
          i += length;
          break;
        case Utf8::kCutOff:
          if (!flush) return i;
          [[fallthrough]];  // nothing more came: the bytes on their own
        case Utf8::kNone:
          if (encoding == InputEncoding::kCp437) AddCharacter(byte, keys);
          ++i;
          break;
      }
    }
  }
  return i;
}

void TerminalKeyReader::Add(std::string_view bytes, Clock::time_point now) {
  if (bytes.empty()) return;
  arrivals_.push_back({pending_.size(), now});
  pending_.append(bytes);
}

void TerminalKeyReader::Take(Clock::time_point now, std::vector<TerminalKey>& keys) {
  if (pending_.empty()) return;
  const bool flush = now >= Deadline();
  const size_t used = DecodeTerminalInput(pending_, encoding_, flush, keys);
  pending_.erase(0, used);
  // The reads whose bytes are all used are forgotten; the rest move up with the bytes.
  size_t first = 0;
  while (first + 1 < arrivals_.size() && arrivals_[first + 1].offset <= used) ++first;
  arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<std::ptrdiff_t>(first));
  if (pending_.empty()) {
    arrivals_.clear();
    return;
  }
  for (Arrival& arrival : arrivals_) arrival.offset = arrival.offset > used ? arrival.offset - used : 0;
}

TerminalKeyReader::Clock::time_point TerminalKeyReader::Deadline() const {
  if (pending_.empty()) return Clock::time_point::max();
  return arrivals_.front().time + kEscapeWait;
}

}  // namespace host
