/*
 * Renders the music in step with the machine's clock and writes it to one WAV file at a time.
 */
#include "music/wav_capture.h"

#include <array>

#include "device/machine.h"
#include "device/runtime.h"
#include "music/wav_writer.h"

namespace music {

namespace {

WavWriter wav;

}  // namespace

bool StartWavCapture(const std::string& path, int rate_hz) {
  FinishWavCapture();
  if (!wav.Open(path, rate_hz, 2)) return false;
  OpenAudio(rate_hz, device::Now());
  // Removed first so that a repeated start does not leave the step listed twice.
  device::RemoveExitStep(FinishWavCapture);
  device::AddExitStep(FinishWavCapture);
  return true;
}

void CaptureUpToNow() {
  if (!wav.is_open()) return;
  std::array<int16_t, 2 * 1024> block;
  for (int64_t left = FramesUntil(device::Now()); left > 0;) {
    const int n = static_cast<int>(std::min<int64_t>(left, 1024));
    RenderAudio(block.data(), n);
    wav.Write(block.data(), n);
    left -= n;
  }
}

void FinishWavCapture() {
  if (!wav.is_open()) return;
  // Must come before wav.Close, since it does nothing once the file is closed.
  CaptureUpToNow();
  wav.Close();
  CloseAudio();
}

bool WavCaptureActive() { return wav.is_open(); }

}  // namespace music
