/*
 * Turns host key presses and releases into a timed queue of scan code bytes. KeyDown, KeyUp and
 * the typematic repeat append bytes through Queue. The machine loop asks NextKeyboardEvent for the
 * earliest due time, moves the clock there and calls RunKeyboardEvent, which either delivers one
 * byte or queues one repeat. All state sits in pc.keyboard, and a RunKeyboardEvent call before
 * anything is due does nothing.
 */
#include "device/keyboard.h"

#include <limits>

#include "device/machine.h"
#include "device/scan_codes.h"

namespace device {

namespace {

constexpr Ticks kByteSpacing = TicksFromMicroseconds(1000);  // about one byte a millisecond on the wire
constexpr Ticks kNever = std::numeric_limits<Ticks>::max();

// Bit 7 is dropped, so make and break codes share a slot: 48h gives 72, or 200 when extended.
int KeyIndex(uint8_t scan, bool extended) { return (scan & 0x7F) + (extended ? 128 : 0); }

void Queue(uint8_t value, int16_t layout_character) {
  Keyboard& kb = pc.keyboard;
  if (kb.queue_count == Keyboard::kQueueSize) return;  // the keyboard's own buffer overflows: byte lost
  Ticks when = pc.now;
  if (kb.queue_count > 0) {
    const KeyboardByte& last = kb.queue[(kb.queue_head + kb.queue_count - 1) % Keyboard::kQueueSize];
    // Keeps waiting bytes in time order: two queued at tick T are due at T and T + kByteSpacing.
    when = std::max(when, last.time + kByteSpacing);
  }
  kb.queue[(kb.queue_head + kb.queue_count) % Keyboard::kQueueSize] = {when, value, layout_character};
  ++kb.queue_count;
}

void QueueMake(uint8_t scan, bool extended, int16_t layout_character) {
  if (extended) Queue(device::scan::kExtendedPrefix, kNoLayoutCharacter);
  Queue(scan & 0x7F, layout_character);
}

}  // namespace

Ticks TypematicDelay(uint8_t delay_code) { return TicksFromMilliseconds(250 * ((delay_code & 3) + 1)); }

Ticks TypematicPeriod(uint8_t rate_code) {
  // Period = (8 + A) * 2^B * 4.17 ms, A = bits 0-2, B = bits 3-4: code 0 is 30 a second, 0Ch is 10.
  const int64_t a = rate_code & 7;
  const int64_t b = (rate_code >> 3) & 3;
  // Rate code 0Bh gives a = 3 and b = 1: 11 * 2 * 4167 = 91674 microseconds, about 10.9 a second.
  return TicksFromMicroseconds((8 + a) * (int64_t{1} << b) * 4167);
}

void KeyDown(uint8_t scan, bool extended, int16_t layout_character) {
  Keyboard& kb = pc.keyboard;
  const int index = KeyIndex(scan, extended);
  if (kb.down[index]) return;  // host auto-repeat: the keyboard makes its own repeats
  kb.down[index] = true;
  QueueMake(scan, extended, layout_character);
  // The newest key takes over the repeat. A key held from before stops repeating and does not
  // resume when this one is released.
  kb.repeating = true;
  kb.repeat_scan = scan & 0x7F;
  kb.repeat_extended = extended;
  kb.repeat_layout_character = layout_character;
  kb.next_repeat = pc.now + TypematicDelay(kb.delay_code);
}

void KeyUp(uint8_t scan, bool extended) {
  Keyboard& kb = pc.keyboard;
  const int index = KeyIndex(scan, extended);
  if (!kb.down[index]) return;
  kb.down[index] = false;
  if (extended) Queue(device::scan::kExtendedPrefix, kNoLayoutCharacter);
  Queue(static_cast<uint8_t>((scan & 0x7F) | device::scan::kBreakBit), kNoLayoutCharacter);
  if (kb.repeating && kb.repeat_scan == (scan & 0x7F) && kb.repeat_extended == extended) kb.repeating = false;
}

void ReleaseAllKeys() {
  for (int index = 0; index < 256; ++index)
    if (pc.keyboard.down[index]) KeyUp(static_cast<uint8_t>(index & 0x7F), index >= 128);
}

bool IsKeyDown(uint8_t scan, bool extended) { return pc.keyboard.down[KeyIndex(scan, extended)]; }

void KeyboardSetTypematic(uint8_t delay_code, uint8_t rate_code) {
  pc.keyboard.delay_code = delay_code & 3;
  pc.keyboard.rate_code = rate_code & 0x1F;
}

Ticks NextKeyboardEvent() {
  const Keyboard& kb = pc.keyboard;
  Ticks next = kb.queue_count > 0 ? kb.queue[kb.queue_head].time : kNever;
  // On a tie the queued byte stays first, the same order RunKeyboardEvent uses.
  if (kb.repeating && kb.next_repeat < next) next = kb.next_repeat;
  return next;
}

void RunKeyboardEvent() {
  Keyboard& kb = pc.keyboard;
  if (kb.queue_count > 0 && kb.queue[kb.queue_head].time <= pc.now &&
      !(kb.repeating && kb.next_repeat < kb.queue[kb.queue_head].time)) {
    const KeyboardByte byte = kb.queue[kb.queue_head];
    kb.queue_head = (kb.queue_head + 1) % Keyboard::kQueueSize;
    --kb.queue_count;
    // Set before the interrupt, so that a handler reading port 60h finds this byte.
    kb.data = byte.value;
    kb.data_layout_character = byte.layout_character;
    RaiseInterrupt(0x09);  // IRQ 1
    return;
  }
  if (kb.repeating && kb.next_repeat <= pc.now) {
    QueueMake(kb.repeat_scan, kb.repeat_extended, kb.repeat_layout_character);
    // Counted from the due time, not from now, so a late delivery does not slow the repeat rate.
    kb.next_repeat += TypematicPeriod(kb.rate_code);
  }
}

}  // namespace device
