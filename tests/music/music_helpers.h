// Shared by the music tests: running the timer, reading WAV samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace music_testing {

// Runs the machine's clock over the next n timer ticks.
void RunTicks(int64_t n);

struct Wav {
  int rate_hz = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;  // interleaved
};
bool ReadWav(const std::string& path, Wav& wav);

struct SignalStats {
  double rms = 0, peak = 0;       // full scale 1.0
  double zero_crossing_rate = 0;  // crossings per sample, first channel
};
SignalStats Measure(const std::vector<int16_t>& interleaved, int channels);

std::string TempPath(const std::string& name);

}  // namespace music_testing
