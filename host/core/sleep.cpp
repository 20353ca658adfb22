#include "host/core/sleep.h"

#include <thread>

namespace host {

void SleepUntil(std::chrono::steady_clock::time_point when) { std::this_thread::sleep_until(when); }

// POSIX timeouts are kept as given.
void KeepTimersFine() {}

}  // namespace host
