// Sleeping on Windows: a high-resolution waitable timer (Windows 10 1803 and later), else
// the system's timer at its finest period (1 ms), which also makes the timeouts of waits
// for input end on time.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>

#include "host/core/sleep.h"

namespace host {

namespace {

constexpr DWORD kHighResolution = 0x2;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, not in MinGW-w64's headers

HANDLE Timer() {
  static const HANDLE timer = [] {
    HANDLE made = CreateWaitableTimerExW(nullptr, nullptr, kHighResolution, TIMER_ALL_ACCESS);
    if (!made) {
      KeepTimersFine();
      made = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    }
    return made;
  }();
  return timer;
}

}  // namespace

void SleepUntil(std::chrono::steady_clock::time_point when) {
  const auto left = when - std::chrono::steady_clock::now();
  if (left <= decltype(left)::zero()) return;
  const auto hundreds_of_ns = std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(left);
  LARGE_INTEGER due;
  due.QuadPart = -std::max<long long>(1, hundreds_of_ns.count());  // negative: relative
  const HANDLE timer = Timer();
  if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer, INFINITE);
    return;
  }
  Sleep(static_cast<DWORD>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
}

void KeepTimersFine() {
  static const bool fine = timeBeginPeriod(1) == TIMERR_NOERROR;  // for the rest of the run
  (void)fine;
}

}  // namespace host
