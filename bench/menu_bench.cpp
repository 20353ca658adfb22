// Headless menu speed: one minute of menu (4205 frames at 70.09 Hz) on the emulated PC.
#include <benchmark/benchmark.h>

#include "device/console.h"
#include "device/display.h"
#include "device/machine.h"
#include "music/player.h"
#include "screens/decoder.h"
#include "screens/fonts.h"
#include "screens/pictures.h"
#include "shell/main_menu.h"
#include "shell/menu_state.h"

namespace {

class NullHost : public device::HostLink {
 public:
  void SyncTo(device::Ticks) override {}
  void OnFrame(int64_t) override {}
};

void MinuteOfMenu(benchmark::State& state) {
  NullHost host;
  device::AttachHost(&host);
  device::PowerOn();
  device::InitConsole();
  device::LoadFont(screens::ProgramFont.data());
  music::InitMusicPlayer();
  music::StartTune(music::Tune1);
  shell::MenuSelection = 1;
  shell::TickerPosition = 1;
  device::ClearWindow();
  screens::DrawScreenImage(screens::MenuImage.data(), 0, screens::kMenuImageLength);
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
