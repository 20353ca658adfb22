#include "host/core/audio_cushion.h"

#include <algorithm>

namespace host {

CushionStep KeepCushion(size_t queued, size_t cushion, int rate_hz) {
  CushionStep step;
  // Build the cushion up again with silence when the device has all but run dry.
  if (queued < cushion / 4) step.silence_frames = cushion / 2;
  // Held back a little a frame at most, so that the correction never overshoots.
  if (queued > cushion * 2)
    step.hold_back_us = std::min<int64_t>(1000, static_cast<int64_t>(queued - cushion * 2) * 1'000'000 / rate_hz);
  // A device whose clock runs a little faster than ours (a hundred parts in a million are
  // usual) slowly drains the cushion: run the machine ahead by a fraction of what is
  // missing, at most 0.2 ms a frame, which no ear hears as a change of tempo.
  else if (queued < cushion)
    step.hold_back_us = -std::min<int64_t>(200, static_cast<int64_t>(cushion - queued) * 1'000'000 / rate_hz / 8);
  return step;
}

}  // namespace host
