// The audio side of the OPL chip: the tap's timestamped register writes, turned into
// 16-bit stereo samples by one of AdPlug's OPL emulators on demand. The same calls
// serve a WAV file, headless runs and an audio device's callback (which may run on
// its own thread: queueing and rendering are safe against each other).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "device/clock.h"

namespace music {

constexpr int kOplRateHz = 49716;  // the chip's own sample rate (14.318 MHz / 288)

// The emulators AdPlug ships, by the names adplay gives them; the first is the default.
struct EmulatorInfo {
  std::string_view name;
  std::string_view description;
};
std::span<const EmulatorInfo> Emulators();
// Picks the emulator for rendering (also while audio is open); false for an unknown name.
bool SelectEmulator(std::string_view name);
std::string_view SelectedEmulator();

// Opens the audio side at rate_hz, its first sample at machine time start. From then
// on the chip's writes are kept until rendered; the chip's current state is carried over.
void OpenAudio(int rate_hz = kOplRateHz, device::Ticks start = 0);
void CloseAudio();
bool AudioIsOpen();
int AudioRateHz();

// Renders the next frames (interleaved left, right), each write applied at its time.
void RenderAudio(int16_t* out, int frames);
// Frames rendered since OpenAudio, and how many more reach machine time t.
int64_t RenderedFrames();
int64_t FramesUntil(device::Ticks t);

// From the tap: one chip write at machine time t; a reset of the chip (reg -1).
void QueueOplWrite(device::Ticks t, int reg, uint8_t value);
void QueueOplReset(device::Ticks t);

}  // namespace music
