// The sound queued ahead of an audio device is kept at a cushion, and the machine follows
// the device's clock: the window's SDL device and the page's AudioWorklet both ask this
// after each frame's samples went in.
#pragma once
#include <cstddef>
#include <cstdint>

namespace host {

struct CushionStep {
  size_t silence_frames = 0;  // the device ran dry (the machine stalled): queue this much silence
  int64_t hold_back_us = 0;   // positive: hold the machine back; negative: run it ahead
};

CushionStep KeepCushion(size_t queued_frames, size_t cushion_frames, int rate_hz);

}  // namespace host
