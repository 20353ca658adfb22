// Audio synthesis cost: one pass of each tune played by the player on the machine's
// clock and rendered as it goes, beside adplay rendering the same module with the
// same emulator to a WAV file. "music_s" is the seconds of music in one iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/adlib.h"
#include "device/machine.h"
#include "music/hsc_module.h"
#include "music/player.h"

namespace {

const music::Tune& TuneOf(int n) { return n == 1 ? music::Tune1 : music::Tune2; }
const char* kEmulators[] = {"nuked", "woody", "ken", "satoh"};

int64_t PassTicks(const music::Tune& tune) { return music::hsc::OrderLength(tune.data) * 64 * 2; }

void BM_RenderPass(benchmark::State& state) {
  const music::Tune& tune = TuneOf(static_cast<int>(state.range(0)));
  device::adlib::SelectEmulator(kEmulators[state.range(1)]);
  std::vector<int16_t> samples(2 * 8192);
  const int64_t ticks = PassTicks(tune);
  for (auto _ : state) {
    device::PowerOn();
    device::adlib::Open(device::adlib::kRateHz, 0);
    music::StartTune(tune);
    for (int64_t i = 0; i < ticks; ++i) {
      device::AdvanceTo(device::PitTickTime(device::pc.pit_ticks + 1));
      const int64_t frames = device::adlib::FramesUntil(device::Now());
      device::adlib::Render(samples.data(), static_cast<int>(frames));
    }
    music::StopMusic();
    device::adlib::Close();
  }
  state.SetLabel(std::string("tune ") + std::to_string(state.range(0)) + ", " + kEmulators[state.range(1)]);
  state.counters["music_s"] = static_cast<double>(ticks) * device::kPitCountsPerTick / device::kPitHz;
}
BENCHMARK(BM_RenderPass)->ArgsProduct({{1, 2}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond);

// adplay as a process: the same module from the program's bytes, one pass, stereo.
void BM_AdplayPass(benchmark::State& state) {
  if (std::system("command -v adplay >/dev/null 2>&1") != 0) {
    state.SkipWithError("adplay is not installed");
    return;
  }
  const music::Tune& tune = TuneOf(static_cast<int>(state.range(0)));
  const auto dir = std::filesystem::temp_directory_path();
  const std::string hsc = (dir / "kov_bench_tune.hsc").string(), wav = (dir / "kov_bench_tune.wav").string();
  std::ofstream(hsc, std::ios::binary).write(reinterpret_cast<const char*>(tune.data), tune.size);
  const std::string command = std::string("adplay -q -o -O disk -d ") + wav + " -e " + kEmulators[state.range(1)] +
                              " --stereo " + hsc + " >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("adplay failed");
  std::filesystem::remove(hsc);
  std::filesystem::remove(wav);
  state.SetLabel(std::string("tune ") + std::to_string(state.range(0)) + ", " + kEmulators[state.range(1)]);
  state.counters["music_s"] = static_cast<double>(PassTicks(tune)) * device::kPitCountsPerTick / device::kPitHz;
}
BENCHMARK(BM_AdplayPass)->ArgsProduct({{1, 2}, {0, 1, 2, 3}})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
