// What the window and the terminal share: pacing the virtual clock by the wall clock,
// and ending the program as Ctrl-Break does when the user closes it.
#pragma once
#include <chrono>
#include <cstdint>

#include "device/clock.h"

namespace host {

class RealTimePacer {
 public:
  using Clock = std::chrono::steady_clock;
  // Virtual time t from now on maps to the wall clock as it runs.
  void Start(device::Ticks t);
  // The wall-clock time at which virtual time t is due.
  Clock::time_point Due(device::Ticks t) const;
  // The machine is woken once a frame: it waits only for the moments frames are shown
  // (each retrace end), and what happens between two of them (the retrace start, timer
  // ticks, keys) runs at once, up to a frame ahead of the wall clock. When the machine
  // has to wait for virtual time t: the last frame at or before it.
  Clock::time_point WakeAt(device::Ticks t) const;
  // True when the machine need not wait for t: it is due now, or so soon that sleeping
  // for it would cost more than it gives.
  bool DueSoon(device::Ticks t) const { return Clock::now() + kSlack >= WakeAt(t); }
  static constexpr auto kSlack = std::chrono::milliseconds(1);
  // Called when t is due and the wall clock is past it: when the machine has fallen far
  // behind (a stopped process, a stalled host), time goes on from now instead of racing.
  void CatchUp(device::Ticks t);
  // Holds the virtual clock back by a while (the audio device plays slower than the
  // wall clock runs).
  void HoldBack(int64_t microseconds) { wall_base_ += std::chrono::microseconds(microseconds); }

 private:
  Clock::time_point wall_base_ = {};
  device::Ticks ticks_base_ = 0;
};

// The pacer's clock in microseconds: the clock the window and the terminal hold a call's
// limits to (host/core/call_limits.h).
inline int64_t WallUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(RealTimePacer::Clock::now().time_since_epoch()).count();
}

class KeyPacer;

// The close button, SIGTERM and the like: Ctrl-Break is pressed for the program; if it
// has not ended a second (70 frames) later, the run halts with code 255.
class EndRequest {
 public:
  // keys: the front end's pacer, whose waiting keys the Ctrl-Break drops (none headless).
  explicit EndRequest(KeyPacer* keys = nullptr) : keys_(keys) {}
  static constexpr int64_t kFramesToEnd = 70;
  // A call that hung up or reached a limit: the program has half a second.
  static constexpr int64_t kFramesToEndACall = 35;
  // Presses Ctrl-Break the first time; the run halts frames_to_end frames later.
  void Request(int64_t frame, int64_t frames_to_end = kFramesToEnd);
  bool requested() const { return frame_ >= 0; }
  // At each frame: halts when the program did not end in time.
  void CheckAtFrame(int64_t frame) const;

 private:
  KeyPacer* keys_;
  int64_t frame_ = -1;
  int64_t frames_to_end_ = kFramesToEnd;
};

// Ctrl down, Break (E0 46) down and up, Ctrl up: the keyboard's Ctrl-Break.
void PressCtrlBreak();

}  // namespace host
