// Sleeping until a moment of the steady clock, as closely as the system allows (frames are
// paced at 70 Hz, 14.3 ms apart), and waits with a timeout that end when it is up rather
// than at the system's next timer tick (Windows rounds them up to 15.6 ms unless asked).
#pragma once
#include <chrono>

namespace host {

void SleepUntil(std::chrono::steady_clock::time_point when);

// For a run paced by the wall clock, from now on: a wait with a timeout in milliseconds
// (for input, a socket) ends within a millisecond of it.
void KeepTimersFine();

}  // namespace host
