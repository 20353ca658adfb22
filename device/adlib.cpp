// The AdLib card's ports: the register index, the data, the timers and the status.
#include "device/adlib.h"

#include "device/machine.h"

namespace device {

namespace {

constexpr uint8_t kTimer1 = 0x02, kTimer2 = 0x03, kTimerControl = 0x04;
constexpr uint8_t kResetFlags = 0x80;
constexpr uint8_t kFlagAny = 0x80;
constexpr std::array<uint8_t, 2> kFlag = {0x40, 0x20};
constexpr std::array<uint8_t, 2> kMask = {0x40, 0x20};
constexpr std::array<uint8_t, 2> kStart = {0x01, 0x02};
constexpr std::array<int64_t, 2> kCountMicroseconds = {80, 320};
constexpr uint8_t kOpl2LowBits = 0x06;  // what an OPL2's status shows below the flags

// Latches the flag of each unmasked timer that overflowed since it was last looked at.
void UpdateFlags(AdLib& card, Ticks now) {
  const uint8_t control = card.registers[kTimerControl];
  for (size_t t = 0; t < card.timers.size(); ++t) {
    AdLibTimer& timer = card.timers[t];
    if (!timer.running || now <= timer.looked_at) continue;
    const Ticks next_overflow = timer.started + ((timer.looked_at - timer.started) / timer.period + 1) * timer.period;
    if (now >= next_overflow && !(control & kMask[t])) card.flags |= kFlag[t];
    timer.looked_at = now;
  }
}

void WriteTimerControl(AdLib& card, uint8_t value, Ticks now) {
  UpdateFlags(card, now);
  if (value & kResetFlags) {  // the other bits are not looked at
    card.flags = 0;
    return;
  }
  card.registers[kTimerControl] = value;
  for (size_t t = 0; t < card.timers.size(); ++t) {
    AdLibTimer& timer = card.timers[t];
    const bool start = (value & kStart[t]) != 0;
    if (start && !timer.running) {
      const int counts = 256 - card.registers[t == 0 ? kTimer1 : kTimer2];
      timer.started = timer.looked_at = now;
      timer.period = TicksFromMicroseconds(counts * kCountMicroseconds[t]);
    }
    timer.running = start;
  }
}

}  // namespace

uint8_t AdLibPortRead(AdLib& card, uint16_t port, Ticks now) {
  if (port != kAdLibIndexPort) return 0xFF;  // the data port is write-only
  UpdateFlags(card, now);
  return static_cast<uint8_t>((card.flags ? kFlagAny : 0) | card.flags | kOpl2LowBits);
}

void AdLibPortWrite(AdLib& card, uint16_t port, uint8_t value, Ticks now) {
  if (port == kAdLibIndexPort) {
    card.index = value;
    return;
  }
  if (port != kAdLibDataPort) return;
  if (card.index == kTimerControl) WriteTimerControl(card, value, now);
  else card.registers[card.index] = value;
  adlib::StampWrite(now, card.index, value);
}

namespace adlib {

void Reset() {
  pc.adlib = AdLib{};
  StampReset(pc.now);
}

}  // namespace adlib
}  // namespace device
