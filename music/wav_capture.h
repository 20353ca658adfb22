// Headless audio: the whole run's music into a WAV file (stereo, 16-bit).
#pragma once
#include <string>

#include "music/audio_render.h"

namespace music {

// Opens the file and the audio side from the machine's present time on; the capture
// is finished by an exit step, so every way out completes the file. False when the
// file cannot be created.
bool StartWavCapture(const std::string& path, int rate_hz = kOplRateHz);
// Renders up to the machine's present time (the music tick calls it).
void CaptureUpToNow();
// Renders the rest, fills in the header and closes the file and the audio side.
void FinishWavCapture();
bool WavCaptureActive();

}  // namespace music
