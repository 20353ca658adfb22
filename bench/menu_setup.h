// The main menu set up as the start sequence leaves it, on a host that does nothing:
// what the benchmarks measure from.
#pragma once
#include "device/console.h"
#include "device/display.h"
#include "device/machine.h"
#include "music/player.h"
#include "screens/decoder.h"
#include "screens/fonts.h"
#include "screens/pictures.h"
#include "shell/main_menu.h"
#include "shell/menu_state.h"

namespace bench_support {

class NullHost : public device::HostLink {
 public:
  void SyncTo(device::Ticks) override {}
  void OnFrame(int64_t) override {}
};

inline void StartMenu(NullHost& host) {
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
}

}  // namespace bench_support
