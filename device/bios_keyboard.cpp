// The BIOS keyboard handler (vector 9) and keyboard service (INT 16h), US layout,
// with the character of the user's own layout taken where the host gives one.
#include <array>

#include "device/bios.h"
#include "device/bios_data.h"
#include "device/machine.h"
#include "device/ports.h"
#include "device/scan_codes.h"

namespace device {

namespace {

// Shift flags at 0040:0017.
constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
constexpr uint8_t kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40;
constexpr uint8_t kLastWasE0 = 0x02;  // 0040:0096

constexpr int16_t kNone = -1;

struct KeyCodes {
  int16_t normal, shift, ctrl, alt;  // full key words (scan << 8 | char), kNone for no entry
};

// Key words for scan codes 00h-58h of the US layout, as the AT BIOS gives them.
constexpr KeyCodes Char(uint8_t scan, char normal, char shift, int16_t ctrl) {
  return {static_cast<int16_t>(scan << 8 | static_cast<uint8_t>(normal)),
          static_cast<int16_t>(scan << 8 | static_cast<uint8_t>(shift)),
          ctrl == kNone ? kNone : static_cast<int16_t>(scan << 8 | ctrl), static_cast<int16_t>(scan << 8)};
}
constexpr KeyCodes Function(uint8_t scan, uint8_t shift, uint8_t ctrl, uint8_t alt) {
  return {static_cast<int16_t>(scan << 8), static_cast<int16_t>(shift << 8), static_cast<int16_t>(ctrl << 8),
          static_cast<int16_t>(alt << 8)};
}
constexpr KeyCodes kNoKey = {kNone, kNone, kNone, kNone};

constexpr std::array<KeyCodes, 0x59> kUsLayout = [] {
  std::array<KeyCodes, 0x59> t{};
  t.fill(kNoKey);
  t[0x01] = {0x011B, 0x011B, 0x011B, 0x0100};
  const char* digits = "1234567890-=";
  const char* shifted = "!@#$%^&*()_+";
  for (int i = 0; i < 12; ++i) t[0x02 + i] = Char(static_cast<uint8_t>(0x02 + i), digits[i], shifted[i], kNone);
  t[0x03].ctrl = 0x0300;
  t[0x07].ctrl = 0x071E;
  t[0x0C].ctrl = 0x0C1F;
  t[0x0E] = {0x0E08, 0x0E08, 0x0E7F, 0x0E00};
  t[0x0F] = {0x0F09, 0x0F00, static_cast<int16_t>(0x9400), static_cast<int16_t>(0xA500)};
  const char* row1 = "qwertyuiop";
  for (int i = 0; i < 10; ++i)
    t[0x10 + i] = Char(static_cast<uint8_t>(0x10 + i), row1[i], static_cast<char>(row1[i] - 32), row1[i] - 0x60);
  t[0x1A] = Char(0x1A, '[', '{', 0x1B);
  t[0x1B] = Char(0x1B, ']', '}', 0x1D);
  t[0x1C] = {0x1C0D, 0x1C0D, 0x1C0A, 0x1C00};
  const char* row2 = "asdfghjkl";
  for (int i = 0; i < 9; ++i)
    t[0x1E + i] = Char(static_cast<uint8_t>(0x1E + i), row2[i], static_cast<char>(row2[i] - 32), row2[i] - 0x60);
  t[0x27] = Char(0x27, ';', ':', kNone);
  t[0x28] = Char(0x28, '\'', '"', kNone);
  t[0x29] = Char(0x29, '`', '~', kNone);
  t[0x2B] = Char(0x2B, '\\', '|', 0x1C);
  const char* row3 = "zxcvbnm";
  for (int i = 0; i < 7; ++i)
    t[0x2C + i] = Char(static_cast<uint8_t>(0x2C + i), row3[i], static_cast<char>(row3[i] - 32), row3[i] - 0x60);
  t[0x33] = Char(0x33, ',', '<', kNone);
  t[0x34] = Char(0x34, '.', '>', kNone);
  t[0x35] = Char(0x35, '/', '?', kNone);
  t[0x37] = Char(0x37, '*', '*', kNone);
  t[0x39] = {0x3920, 0x3920, 0x3920, 0x3920};
  for (int i = 0; i < 10; ++i)
    t[0x3B + i] = Function(static_cast<uint8_t>(0x3B + i), static_cast<uint8_t>(0x54 + i),
                           static_cast<uint8_t>(0x5E + i), static_cast<uint8_t>(0x68 + i));
  // Keypad: cursor keys without NumLock, digits with it (or with Shift).
  const char* pad = "789-456+1230.";
  for (int i = 0; i < 13; ++i) {
    const uint8_t scan = static_cast<uint8_t>(0x47 + i);
    const bool sign = pad[i] == '-' || pad[i] == '+';
    t[scan] = {static_cast<int16_t>(scan << 8 | (sign ? pad[i] : 0)), static_cast<int16_t>(scan << 8 | pad[i]),
               static_cast<int16_t>(scan << 8), static_cast<int16_t>(scan << 8)};
  }
  t[0x56] = Char(0x56, '\\', '|', kNone);
  t[0x57] = Function(0x85, 0x87, 0x89, 0x8B);
  t[0x58] = Function(0x86, 0x88, 0x8A, 0x8C);
  return t;
}();

void EndOfInterrupt() { Out(0x20, 0x20); }

bool PushKey(uint16_t key) {
  const uint16_t tail = BiosWord(bda::kKeyboardTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= bda::kKeyboardBufferEnd) next = bda::kKeyboardBuffer;
  if (next == BiosWord(bda::kKeyboardHead)) {
    // Buffer full: the BIOS beeps and drops the key. A short beep, and one that does not
    // hold the interrupt up.
    speaker::Sound(Now(), kDotHz / 16, speaker::kBeepDivisor);
    if (pc.host) pc.host->OnBeep();
    return false;
  }
  SetBiosWord(tail, key);
  SetBiosWord(bda::kKeyboardTail, next);
  return true;
}

void SetFlag(uint8_t flag, bool on) {
  const uint8_t flags = BiosByte(bda::kKeyboardFlags);
  SetBiosByte(bda::kKeyboardFlags, static_cast<uint8_t>(on ? flags | flag : flags & ~flag));
}

// Returns true when the byte was a shift-type key (handled completely).
bool HandleShiftKeys(uint8_t code, bool release, bool extended) {
  switch (code) {
    case scan::kLeftShift:
    case scan::kRightShift:
      if (extended) return true;  // the grey keys' fake shifts
      SetFlag(code == scan::kLeftShift ? kLeftShift : kRightShift, !release);
      return true;
    case scan::kCtrl:
      SetFlag(kCtrl, !release);
      return true;
    case scan::kAlt:
      SetFlag(kAlt, !release);
      return true;
    case scan::kCapsLock:
      if (!release) SetFlag(kCapsLock, !(BiosByte(bda::kKeyboardFlags) & kCapsLock));
      return true;
    case scan::kNumLock:
      if (!release && !extended) SetFlag(kNumLock, !(BiosByte(bda::kKeyboardFlags) & kNumLock));
      return !extended;
    default:
      return false;
  }
}

void BiosKeyboardInterrupt() {
  const uint8_t byte = In(0x60);
  const int16_t layout_character = pc.keyboard.data_layout_character;
  if (byte == scan::kExtendedPrefix) {
    SetBiosByte(bda::kKeyboardFlags3, BiosByte(bda::kKeyboardFlags3) | kLastWasE0);
    EndOfInterrupt();
    return;
  }
  const bool extended = (BiosByte(bda::kKeyboardFlags3) & kLastWasE0) != 0;
  SetBiosByte(bda::kKeyboardFlags3, BiosByte(bda::kKeyboardFlags3) & ~kLastWasE0);
  const bool release = (byte & scan::kBreakBit) != 0;
  const uint8_t code = byte & ~scan::kBreakBit;
  const uint8_t flags = BiosByte(bda::kKeyboardFlags);

  if (HandleShiftKeys(code, release, extended) || release || code >= kUsLayout.size()) {
    EndOfInterrupt();
    return;
  }
  if (code == scan::kBreak) {
    if (flags & kCtrl) {
      // Ctrl-Break: empty the buffer, store 0000h, flag it and call vector 1Bh.
      SetBiosWord(bda::kKeyboardHead, bda::kKeyboardBuffer);
      SetBiosWord(bda::kKeyboardTail, bda::kKeyboardBuffer);
      PushKey(0x0000);
      SetBiosByte(bda::kBreakFlag, 0x80);
      EndOfInterrupt();
      RaiseInterrupt(0x1B);
      return;
    }
    if (!extended) SetFlag(kScrollLock, !(flags & kScrollLock));
    EndOfInterrupt();
    return;
  }

  int16_t key = kNone;
  const KeyCodes& codes = kUsLayout[code];
  const bool shift = (flags & (kLeftShift | kRightShift)) != 0;
  if (extended) {
    // Grey keys: cursor block gives character 0; grey Enter and "/" as the main keys.
    if (code == scan::kEnter || code == scan::kSlash) key = (flags & kCtrl) ? codes.ctrl : codes.normal;
    else if (code >= scan::kHome && code <= scan::kDel) key = static_cast<int16_t>(code << 8);
  } else if (layout_character >= 0) {
    // The layout's character wins over Alt and Ctrl, as with a DOS keyboard driver: AltGr
    // (the right Alt, held) and Ctrl+Alt are its shifts for the third characters. The
    // front end gives no character for a bare Alt or Ctrl chord.
    key = static_cast<int16_t>(code << 8 | layout_character);
  } else if (flags & kAlt) {
    key = codes.alt;
  } else if (flags & kCtrl) {
    key = codes.ctrl;
  } else {
    const bool letter = (codes.normal & 0xFF) >= 'a' && (codes.normal & 0xFF) <= 'z';
    const bool keypad = code >= scan::kHome && code <= scan::kDel;
    bool upper = shift;
    if (letter && (flags & kCapsLock)) upper = !upper;
    if (keypad && (flags & kNumLock)) upper = !upper;
    key = upper ? codes.shift : codes.normal;
  }
  if (key != kNone) PushKey(static_cast<uint16_t>(key));
  EndOfInterrupt();
}

void BiosTimerInterrupt() {
  uint32_t ticks = static_cast<uint32_t>(BiosWord(bda::kTimerTicks) | BiosWord(bda::kTimerTicks + 2) << 16);
  if (++ticks >= 0x1800B0) ticks = 0;  // midnight
  SetBiosWord(bda::kTimerTicks, static_cast<uint16_t>(ticks));
  SetBiosWord(bda::kTimerTicks + 2, static_cast<uint16_t>(ticks >> 16));
  RaiseInterrupt(0x1C);
  EndOfInterrupt();
}

void EmptyHook() {}

}  // namespace

void InstallBiosVectors() {
  SetVector(0x08, BiosTimerInterrupt);
  SetVector(0x09, BiosKeyboardInterrupt);
  SetVector(0x1B, EmptyHook);
  SetVector(0x1C, EmptyHook);
}

void InitBiosData() {
  SetBiosWord(bda::kKeyboardHead, bda::kKeyboardBuffer);
  SetBiosWord(bda::kKeyboardTail, bda::kKeyboardBuffer);
  SetBiosByte(bda::kKeyboardFlags3, 0x10);  // enhanced keyboard present
}

namespace bios {

bool PeekKey(uint16_t* key) {
  const uint16_t head = BiosWord(bda::kKeyboardHead);
  if (head == BiosWord(bda::kKeyboardTail)) return false;
  if (key) *key = BiosWord(head);
  return true;
}

uint16_t ReadKey() {
  WaitFor([] { return PeekKey(); });
  const uint16_t head = BiosWord(bda::kKeyboardHead);
  const uint16_t key = BiosWord(head);
  uint16_t next = static_cast<uint16_t>(head + 2);
  if (next >= bda::kKeyboardBufferEnd) next = bda::kKeyboardBuffer;
  SetBiosWord(bda::kKeyboardHead, next);
  return key;
}

int KeysWaiting() {
  const int head = BiosWord(bda::kKeyboardHead), tail = BiosWord(bda::kKeyboardTail);
  return ((tail - head + (bda::kKeyboardBufferEnd - bda::kKeyboardBuffer)) %
          (bda::kKeyboardBufferEnd - bda::kKeyboardBuffer)) / 2;
}

void SetTypematicRate(uint8_t delay_code, uint8_t rate_code) { KeyboardSetTypematic(delay_code, rate_code); }

bool WaitMicroseconds(uint16_t high_word, uint16_t low_word) {
  const int64_t us = static_cast<int64_t>(high_word) << 16 | low_word;
  AdvanceBy(TicksFromMicroseconds(us));
  return false;
}

}  // namespace bios
}  // namespace device
