// The keyboard and its controller: a real keyboard model. The front end reports
// key down and key up with a PC set-1 scan code (extended for the grey keys, sent
// with an E0h prefix); the keyboard sends make and break codes one byte at a time
// to port 60h, raising IRQ 1 for each, and repeats the last key held down at the
// typematic delay and rate (host auto-repeat is never used).
#pragma once
#include <array>
#include <cstdint>

#include "device/clock.h"

namespace device {

constexpr int16_t kNoLayoutCharacter = -1;

struct KeyboardByte {
  Ticks time = 0;
  uint8_t value = 0;
  int16_t layout_character = kNoLayoutCharacter;  // code page 437 code the user's layout gives
};

struct Keyboard {
  // Controller side.
  uint8_t data = 0;  // port 60h: the last byte the keyboard sent
  int16_t data_layout_character = kNoLayoutCharacter;
  uint8_t port61 = 0x00;

  // Bytes on their way from the keyboard, delivered one at a time.
  static constexpr int kQueueSize = 64;
  std::array<KeyboardByte, kQueueSize> queue = {};
  int queue_head = 0;
  int queue_count = 0;

  // Typematic state. Power-on default: 500 ms delay, rate code 0Bh (10.9 a second).
  uint8_t delay_code = 1;
  uint8_t rate_code = 0x0B;
  bool repeating = false;
  uint8_t repeat_scan = 0;
  bool repeat_extended = false;
  int16_t repeat_layout_character = kNoLayoutCharacter;
  Ticks next_repeat = 0;

  std::array<bool, 256> down = {};  // index: scan code, +128 for extended keys
};

// Typematic delay and repeat period as the 8042 keyboard command F3h defines them.
Ticks TypematicDelay(uint8_t delay_code);
Ticks TypematicPeriod(uint8_t rate_code);

// Host side of the keyboard (front ends and test scripts).
void KeyDown(uint8_t scan, bool extended, int16_t layout_character = kNoLayoutCharacter);
void KeyUp(uint8_t scan, bool extended);
void ReleaseAllKeys();
bool IsKeyDown(uint8_t scan, bool extended);
void KeyboardSetTypematic(uint8_t delay_code, uint8_t rate_code);  // keyboard command F3h

// Machine side: the next byte or repeat due, and delivery of it.
Ticks NextKeyboardEvent();  // INT64_MAX when none
void RunKeyboardEvent();

}  // namespace device
