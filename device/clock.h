// The one clock of the emulated PC. Time is counted in VGA dot clocks of mode 3
// (28.322 MHz), so frame and scan-line positions are exact integers; the PIT's
// 1.193182 MHz ticks and host milliseconds are converted with exact integer math.
#pragma once
#include <cstdint>

namespace device {

using Ticks = int64_t;  // dot clocks since power-on

constexpr int64_t kDotHz = 28'322'000;
constexpr int64_t kDotsPerLine = 900;
constexpr int64_t kLinesPerFrame = 449;
constexpr int64_t kDotsPerFrame = kDotsPerLine * kLinesPerFrame;  // about 70.09 Hz
// Vertical retrace: CRTC 10h/11h of mode 3 put it on lines 412 and 413.
constexpr int64_t kRetraceStartLine = 412;
constexpr int64_t kRetraceEndLine = 414;
constexpr Ticks kRetraceStartOffset = kRetraceStartLine * kDotsPerLine;
constexpr Ticks kRetraceEndOffset = kRetraceEndLine * kDotsPerLine;

constexpr int64_t kPitHz = 1'193'182;
constexpr int64_t kPitCountsPerTick = 65536;  // BIOS timer: about 18.2 ticks a second

constexpr Ticks TicksFromMilliseconds(int64_t ms) { return ms * (kDotHz / 1000); }
constexpr Ticks TicksFromMicroseconds(int64_t us) {
  return static_cast<Ticks>(static_cast<__int128>(us) * kDotHz / 1'000'000);
}
constexpr int64_t MicrosecondsFromTicks(Ticks t) {
  return static_cast<int64_t>(static_cast<__int128>(t) * 1'000'000 / kDotHz);
}
// Time of the k-th PIT timer interrupt (k counted from 1).
constexpr Ticks PitTickTime(int64_t k) {
  return static_cast<Ticks>(static_cast<__int128>(k) * kPitCountsPerTick * kDotHz / kPitHz);
}
constexpr Ticks FrameStartTime(int64_t frame) { return frame * kDotsPerFrame; }
constexpr Ticks RetraceStartTime(int64_t frame) { return FrameStartTime(frame) + kRetraceStartOffset; }
constexpr Ticks RetraceEndTime(int64_t frame) { return FrameStartTime(frame) + kRetraceEndOffset; }

}  // namespace device
