#include "host/capture/wav_capture.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>

#include "device/machine.h"
#include "device/runtime.h"
#include "device/sound.h"
#include "host/capture/output_failures.h"
#include "host/capture/wav_writer.h"

namespace host {

namespace {

WavWriter wav;
std::string wav_path;
bool wav_failed = false;

// Said once, at the first failed write (a full disk, /dev/full) or at the close.
void ReportWavFailure() {
  if (wav_failed) return;
  wav_failed = true;
  ReportOutputFailure(CannotWrite(wav_path, errno));
}

}  // namespace

bool StartWavCapture(const std::string& path, int rate_hz) {
  FinishWavCapture();
  if (!wav.Open(path, rate_hz, 2)) return false;
  wav_path = path;
  wav_failed = false;
  device::sound::Open(rate_hz, device::Now());
  device::RemoveExitStep(FinishWavCapture);
  device::AddExitStep(FinishWavCapture);
  return true;
}

void CaptureUpToNow() {
  if (!wav.is_open()) return;
  std::array<int16_t, 2 * 1024> block;
  for (int64_t left = device::sound::FramesUntil(device::Now()); left > 0;) {
    const int n = static_cast<int>(std::min<int64_t>(left, 1024));
    device::sound::Render(block.data(), n);
    errno = 0;
    if (!wav.Write(block.data(), n)) ReportWavFailure();
    left -= n;
  }
}

void FinishWavCapture() {
  if (!wav.is_open()) return;
  CaptureUpToNow();
  errno = 0;
  if (!wav.Close()) ReportWavFailure();
  device::sound::Close();
}

bool WavCaptureActive() { return wav.is_open(); }

}  // namespace host
