// The machine's sound, for a host's sink (a WAV file, an audio device): the AdLib card's
// music and the PC speaker's beeps, mixed. Open starts it at rate_hz with its first sample
// at machine time start; rendering runs on the machine's own thread, like everything here.
#pragma once
#include <cstdint>

#include "device/adlib.h"
#include "device/clock.h"

namespace device::sound {

void Open(int rate_hz = adlib::kRateHz, Ticks start = 0);
void Close();
// Renders the next frames (interleaved left, right); silence while the sound is closed.
void Render(int16_t* out, int frames);
// How many frames from the last rendered one reach machine time t.
int64_t FramesUntil(Ticks t);

}  // namespace device::sound
