// The PC speaker: PIT channel 2's square wave, let through by the speaker gate of port 61h
// for as long as a tone lasts. The BIOS sounds it for its beep; the machine's sound mixes
// it with the AdLib's (device/sound.h), so a beep is heard in every front end and a WAV.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "device/clock.h"

namespace device {

// One tone: channel 2 counting divisor PIT clocks a period, the gate open from start until end.
struct SpeakerTone {
  Ticks start = 0, end = 0;
  uint16_t divisor = 0;
};

// The last tones the speaker sounded, oldest first, so that a sound rendered a little
// behind the machine still finds a tone that has ended since.
struct Speaker {
  static constexpr size_t kKept = 4;
  std::array<SpeakerTone, kKept> tones = {};
  size_t count = 0;
};

namespace speaker {

// The BIOS beep: 896 Hz (PIT divisor 1331) for 31/64 s, as the AT BIOS sounds it for a BEL.
constexpr uint16_t kBeepDivisor = 1331;
constexpr Ticks kBeepDuration = 31 * kDotHz / 64;

// Sounds a tone from machine time start for duration.
void Sound(Ticks start, Ticks duration, uint16_t divisor);
// Adds the speaker to frames of stereo sound, the first at machine time first, one frame
// every kDotHz / rate_hz ticks.
void MixInto(int16_t* out, int frames, Ticks first, int rate_hz);

}  // namespace speaker
}  // namespace device
