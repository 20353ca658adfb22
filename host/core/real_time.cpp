#include "host/core/real_time.h"

#include "host/core/key_pacer.h"
#include "host/core/sleep.h"

#include "device/keyboard.h"
#include "device/runtime.h"
#include "device/scan_codes.h"

namespace host {

namespace {
constexpr auto kLongestLag = std::chrono::milliseconds(250);
}  // namespace

void RealTimePacer::Start(device::Ticks t) {
  KeepTimersFine();
  wall_base_ = Clock::now();
  ticks_base_ = t;
}

RealTimePacer::Clock::time_point RealTimePacer::Due(device::Ticks t) const {
  return wall_base_ + std::chrono::microseconds(device::MicrosecondsFromTicks(t - ticks_base_));
}

RealTimePacer::Clock::time_point RealTimePacer::WakeAt(device::Ticks t) const {
  if (t < device::kRetraceEndOffset) return Due(t);
  return Due(device::RetraceEndTime((t - device::kRetraceEndOffset) / device::kDotsPerFrame));
}

void RealTimePacer::CatchUp(device::Ticks t) {
  const auto now = Clock::now();
  if (now - Due(t) > kLongestLag) Start(t);
}

void PressCtrlBreak() {
  device::KeyDown(device::scan::kCtrl, false);
  device::KeyDown(device::scan::kBreak, true);
  device::KeyUp(device::scan::kBreak, true);
  device::KeyUp(device::scan::kCtrl, false);
}

void EndRequest::Request(int64_t frame, int64_t frames_to_end) {
  if (requested()) return;
  frame_ = frame;
  frames_to_end_ = frames_to_end;
  // Through the pacer, so that keys still waiting there do not go to the program first.
  if (keys_) keys_->PressCtrlBreak();
  else PressCtrlBreak();
}

void EndRequest::CheckAtFrame(int64_t frame) const {
  if (requested() && frame >= frame_ + frames_to_end_) device::Halt(255);
}

}  // namespace host
