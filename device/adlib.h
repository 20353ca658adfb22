// The AdLib card: one OPL2 on ports 388h (register index; read: status) and 389h (data).
// Its registers and its two timers are a plain record of the machine (pc.adlib); its
// sound is the register writes, stamped with the machine's clock, synthesized by the
// chosen emulator with each write applied at its own sample.
//
// Register map (per channel c = 0-8; modulator operator m, carrier m + 3):
//   02h timer 1 (counts of 80 us)   03h timer 2 (counts of 320 us)
//   04h bit 7 resets the flags; else bits 6, 5 mask timers 1, 2; bits 0, 1 start them
//   20h+op  AM VIB EG KSR MULT       40h+op  KSL(2) TL(6)       60h+op  AR DR
//   80h+op  SL RR                    E0h+op  wave               A0h+c   F-number low
//   B0h+c   KEY(bit 5) BLOCK(3) F-number high                   C0h+c   FB(3) CON
// Status (388h): bit 7 a flag is set, bit 6 timer 1 ran out, bit 5 timer 2 ran out;
// bits 1 and 2 read as ones, as on an OPL2.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "device/clock.h"

namespace device {

constexpr uint16_t kAdLibIndexPort = 0x388;
constexpr uint16_t kAdLibDataPort = 0x389;

// A total-level register: 40h + the offset of one of the 18 operators (0-15h, not 6, 7,
// 0Eh or 0Fh of each group of 8).
constexpr bool IsTotalLevelRegister(int reg) { return reg >= 0x40 && reg <= 0x55 && (reg - 0x40) % 8 < 6; }
// A total-level byte turned down by steps of 0.75 dB, to 3Fh (the softest) at most; the
// key scaling bits kept.
constexpr uint8_t SofterTotalLevel(uint8_t value, int steps) {
  const int level = (value & 0x3F) + steps;
  return static_cast<uint8_t>((value & 0xC0) | (level < 0x3F ? level : 0x3F));
}

// A timer counts up from its register to 256, overflows, reloads and counts on.
struct AdLibTimer {
  bool running = false;
  Ticks started = 0;
  Ticks period = 0;      // from one overflow to the next
  Ticks looked_at = 0;   // overflows up to here have been latched or cleared
};

struct AdLib {
  uint8_t index = 0;  // the register the next data write goes to
  std::array<uint8_t, 256> registers = {};
  std::array<AdLibTimer, 2> timers = {};
  uint8_t flags = 0;  // status bits 6 and 5 latched (cleared by 04h bit 7)
};

uint8_t AdLibPortRead(AdLib& card, uint16_t port, Ticks now);
void AdLibPortWrite(AdLib& card, uint16_t port, uint8_t value, Ticks now);

namespace adlib {

constexpr int kRateHz = 49716;  // the chip's own sample rate (14.318 MHz / 288)

// The card's reset line, as a power cycle of the chip: every register and timer cleared,
// and a sound that is rendering starts its emulator afresh at this moment (so nothing of
// the notes before rings on).
void Reset();

// The emulators AdPlug ships, by the names adplay gives them; the first is the default.
struct EmulatorInfo {
  std::string_view name;
  std::string_view description;
};
std::span<const EmulatorInfo> Emulators();
// Picks the emulator (also while the sound is open); false for an unknown name.
bool SelectEmulator(std::string_view name);
std::string_view SelectedEmulator();

// The card's sound, for a host's sink (a WAV file, an audio device). Open starts it at
// rate_hz with its first sample at machine time start, from the chip's registers as they
// stand; from then on every write is kept until rendered. Rendering runs on the machine's
// own thread, like everything here.
void Open(int rate_hz = kRateHz, Ticks start = 0);
void Close();
// Renders the next frames (interleaved left, right), each write applied at its time;
// silence while the sound is closed.
void Render(int16_t* out, int frames);
// How many frames from the last rendered one reach machine time t.
int64_t FramesUntil(Ticks t);

// The card's side of its sound: each register write and reset, at machine time t.
void StampWrite(Ticks t, uint8_t reg, uint8_t value);
void StampReset(Ticks t);

}  // namespace adlib
}  // namespace device
