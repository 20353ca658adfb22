// Headless menu speed: one minute of menu (4205 frames at 70.09 Hz) on the emulated PC.
#include <benchmark/benchmark.h>

#include "bench/menu_setup.h"

namespace {

void MinuteOfMenu(benchmark::State& state) {
  bench_support::NullHost host;
  bench_support::StartMenu(host);
  constexpr int kFramesAMinute = 4205;
  for (auto _ : state) {
    for (int i = 0; i < kFramesAMinute; ++i) shell::RunMenuFrame();
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFramesAMinute, benchmark::Counter::kIsRate);
  state.counters["x_real_time"] = benchmark::Counter(static_cast<double>(state.iterations()) * 60.0,
                                                     benchmark::Counter::kIsRate);
  device::AttachHost(nullptr);
}
BENCHMARK(MinuteOfMenu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
