#include "host/wav_capture.h"

#include <algorithm>
#include <array>

#include "device/machine.h"
#include "device/runtime.h"
#include "host/wav_writer.h"

namespace host {

namespace {

WavWriter wav;

}  // namespace

bool StartWavCapture(const std::string& path, int rate_hz) {
  FinishWavCapture();
  if (!wav.Open(path, rate_hz, 2)) return false;
  device::adlib::Open(rate_hz, device::Now());
  device::RemoveExitStep(FinishWavCapture);
  device::AddExitStep(FinishWavCapture);
  return true;
}

void CaptureUpToNow() {
  if (!wav.is_open()) return;
  std::array<int16_t, 2 * 1024> block;
  for (int64_t left = device::adlib::FramesUntil(device::Now()); left > 0;) {
    const int n = static_cast<int>(std::min<int64_t>(left, 1024));
    device::adlib::Render(block.data(), n);
    wav.Write(block.data(), n);
    left -= n;
  }
}

void FinishWavCapture() {
  if (!wav.is_open()) return;
  CaptureUpToNow();
  wav.Close();
  device::adlib::Close();
}

bool WavCaptureActive() { return wav.is_open(); }

}  // namespace host
