// The sound's synthesis alone: a minute of tune 1 played on the machine's clock and
// rendered at 44.1 kHz (the page's AudioContext rate) by the default emulator, as the
// page's and the window's front ends render it. A plain program, so that the same source
// runs natively and as WebAssembly under node (the page's build: ninja synthesis_minute);
// prints each of five passes and the fastest, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "device/adlib.h"
#include "device/machine.h"
#include "music/player.h"

int main() {
  constexpr int kRateHz = 44100;
  constexpr int64_t kTicksAMinute = 60 * device::kPitHz / device::kPitCountsPerTick;
  std::vector<int16_t> samples(2 * 8192);
  double fastest = 1e9;
  for (int pass = 0; pass < 5; ++pass) {
    const auto start = std::chrono::steady_clock::now();
    device::PowerOn();
    device::adlib::Open(kRateHz, 0);
    music::StartTune(music::Tune1);
    for (int64_t i = 0; i < kTicksAMinute; ++i) {
      device::AdvanceTo(device::PitTickTime(device::pc.pit_ticks + 1));
      device::adlib::Render(samples.data(), static_cast<int>(device::adlib::FramesUntil(device::Now())));
    }
    music::StopMusic();
    device::adlib::Close();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    fastest = std::min(fastest, ms);
    std::printf("pass %d: %.1f ms\n", pass + 1, ms);
  }
  std::printf("synthesis: a minute of tune 1 at %d Hz in %.1f ms (the fastest of 5)\n", kRateHz, fastest);
}
