// Headless audio: the whole run's music into a WAV file (stereo, 16-bit).
#pragma once
#include <string>

#include "device/adlib.h"

namespace host {

// Opens the file and the AdLib's sound from the machine's present time on; the capture
// is finished by an exit step, so every way out completes the file. False when the
// file cannot be created.
bool StartWavCapture(const std::string& path, int rate_hz = device::adlib::kRateHz);
// Renders up to the machine's present time (the headless front end calls it each frame).
void CaptureUpToNow();
// Renders the rest, fills in the header and closes the file and the sound.
void FinishWavCapture();
bool WavCaptureActive();

}  // namespace host
