/*
 * Carries the run from set-up to exit. RunProgram first calls the start sequence, which prepares
 * the console, music, roster and application data and then stays inside the menu until RunMainMenu
 * returns. The end sequence then plays its effects, releases the music and halts, so control never
 * comes back to RunProgram's caller.
 */
#include "shell/program.h"

#include "device/console.h"
#include "device/display.h"
#include "device/runtime.h"
#include "effects/banner.h"
#include "effects/transitions.h"
#include "form/application_file.h"
#include "music/player.h"
#include "roster/roster_table.h"
#include "screens/cursor.h"
#include "screens/fonts.h"
#include "shell/main_menu.h"
#include "shell/menu_state.h"

namespace shell {

const device::ShortString<20> CreditBanner = device::MakeShortString<20>(" C0DED BY QUiLLi0N! ");

void RunStartSequence() {
  device::InitConsole();
  music::InitMusicPlayer();
  roster::BuildRoster();
  effects::CloseScreen(6);
  form::LoadApplication();
  device::SelectDisplayPage(0);
  device::SetVideoMode(3);
  // Setting a text mode on a VGA brings back the default font and cursor, so the font load and
  // HideCursor come after it.
  device::LoadFont(screens::ProgramFont.data());
  device::TextAttribute = 0x07;
  screens::HideCursor();
  music::StartTune(music::Tune1);
  MenuSelection = 1;
  TickerPosition = 1;
  device::ClearWindow();
  RunMainMenu();
}

void RunEndSequence() {
  while (device::KeyPressed()) device::ReadKey();
  device::SetVideoMode(3);
  device::SetWindow(1, 1, 80, 25);
  screens::HideCursor();
  effects::DrainKeyboard();
  effects::DrainKeyboard();
  effects::BounceBanner(1, 0x08, CreditBanner);
  device::SetTextColor(15);
  for (uint8_t row : {uint8_t{1}, uint8_t{24}}) {
    for (uint8_t column = 1; column <= 80; ++column) {
      device::MoveCursor(column, row);
      device::WriteChar(0xC4);
      device::CheckIO();
    }
  }
  effects::CloseScreen(7);
  music::FadeOutMusic();
  device::Delay(2000);
  // Playing stops before the memory is released, so that the player is not left with freed music
  // data.
  music::StopMusic();
  music::ReleaseMusicMemory();
  device::SetTextColor(7);
  screens::ShowCursor();
  device::Halt(0);
}

void RunProgram() {
  RunStartSequence();
  RunEndSequence();
}

}  // namespace shell
