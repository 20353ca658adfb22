/*
 * Moves the emulated clock on by timer ticks and turns recorded sound into numbers that a test can
 * hold against limits. Samples come either from a test's own rendering or from a WAV file read
 * here, and both are measured the same way. The clock belongs to the device; nothing is kept here
 * between calls.
 */
#include "tests/music/music_helpers.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "device/machine.h"

namespace music_testing {

// The target is the time of a numbered tick, counted from the ticks so far, so repeated calls do
// not drift.
void RunTicks(int64_t n) { device::AdvanceTo(device::PitTickTime(device::pc.pit_ticks + n)); }

namespace {
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is made unsigned before the shift, which would otherwise reach the sign bit of an
  // int.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
}  // namespace

bool ReadWav(const std::string& path, Wav& wav) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file reads as empty and is refused here too.
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF") return false;
  // Walk the chunks: adplay's writer and ours both have "fmt " then "data".
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + static_cast<ptrdiff_t>(at), b.begin() + static_cast<ptrdiff_t>(at) + 4);
    uint32_t size = Get32(b, at + 4);
    if (id == "fmt ") {
      // Offsets count from the chunk's start, including its 8 header bytes.
      wav.channels = Get16(b, at + 10);
      wav.rate_hz = static_cast<int>(Get32(b, at + 12));
      wav.bits = Get16(b, at + 22);
    } else if (id == "data") {
      // Cuts a stated size down to what the file holds: a chunk at 36 in a file of 144 bytes has
      // at most 100, or 50 samples.
      size = std::min<uint32_t>(size, static_cast<uint32_t>(b.size() - at - 8));
      wav.samples.resize(size / 2);
      for (size_t i = 0; i < wav.samples.size(); ++i) wav.samples[i] = static_cast<int16_t>(Get16(b, at + 8 + i * 2));
      return wav.bits == 16;
    }
    at += 8 + size;
  }
  return false;
}

SignalStats Measure(const std::vector<int16_t>& s, int channels) {
  SignalStats stats;
  // Empty input returns early, before the divisions by the sample count.
  if (s.empty()) return stats;
  double sum = 0;
  for (int16_t v : s) {
    const double x = v / 32768.0;
    sum += x * x;
    stats.peak = std::max(stats.peak, std::fabs(x));
  }
  stats.rms = std::sqrt(sum / static_cast<double>(s.size()));
  // Crossings of the first channel's mean, so a DC offset does not hide them.
  double mean = 0;
  const size_t frames = s.size() / static_cast<size_t>(channels);
  for (size_t i = 0; i < frames; ++i) mean += s[i * static_cast<size_t>(channels)];
  mean /= static_cast<double>(frames);
  size_t crossings = 0;
  for (size_t i = 1; i < frames; ++i)
    if ((s[(i - 1) * static_cast<size_t>(channels)] - mean) * (s[i * static_cast<size_t>(channels)] - mean) < 0) ++crossings;
  // A tone crosses twice a cycle, so 440 Hz at 44100 frames a second gives about 0.02.
  stats.zero_crossing_rate = static_cast<double>(crossings) / static_cast<double>(frames);
  return stats;
}

std::string TempPath(const std::string& name) {
  // Only the name is made; creating and removing the file is left to the caller.
  return (std::filesystem::temp_directory_path() / ("kov_music_" + std::to_string(::getpid()) + "_" + name)).string();
}

}  // namespace music_testing
