#include "shell/main_menu.h"

#include "device/console.h"
#include "device/display.h"
#include "form/application_display.h"
#include "form/form_entry.h"
#include "music/player.h"
#include "roster/roster_viewer.h"
#include "screens/decoder.h"
#include "screens/pictures.h"
#include "shell/help_pages.h"
#include "shell/level_meters.h"
#include "shell/menu_state.h"
#include "shell/menu_texts.h"

namespace shell {

uint16_t MenuSelection = 1;
uint8_t MenuKey = 0;
uint16_t TickerPosition = 1;

namespace {

// The divisor of the step made on return from an item: the length of the first ticker text.
constexpr uint16_t kReturnTickerDivisor = 92;

void StepTicker(int item) {
  const device::ShortString<255>& text = TickerText[static_cast<size_t>(item - 1)];
  device::VideoRam& memory = device::VideoMemory();
  memory[kTickerEntryOffset] = TickerPosition >= 1 && TickerPosition <= 255 ? text.chars[TickerPosition - 1] : 0;
  ShiftTicker(kTickerFirstOffset);
  TickerPosition = static_cast<uint16_t>(TickerPosition % text.length + 1);
}

void DrawItems() {
  for (int item = 1; item <= kMenuItemCount; ++item) {
    if (item == MenuSelection) {
      StepTicker(item);
      device::MoveCursor(kMenuItemColumn, static_cast<uint8_t>(12 + item));
      device::SetTextColor(10);
      device::SetTextBackground(10);  // only three bits count: green, so the cells get 2Ah
      device::WriteText(MenuItemText[static_cast<size_t>(item - 1)]);
      device::SetTextBackground(0);
    } else {
      device::MoveCursor(kMenuItemColumn, static_cast<uint8_t>(12 + item));
      device::SetTextColor(7);
      device::SetTextBackground(0);
      device::WriteText(MenuItemText[static_cast<size_t>(item - 1)]);
    }
  }
}

// Menu keys compare characters with scan codes, so Down and "P" act alike, and so on.
void ActOnKey() {
  switch (MenuKey) {
    case 'P':  // 50h, Down
      ++MenuSelection;
      break;
    case 'H':  // 48h, Up
      --MenuSelection;
      break;
    case 'K':  // 4Bh, Left
      BlankLevelMeters();
      music::StartTune(music::Tune1);
      break;
    case 'M':  // 4Dh, Right
      BlankLevelMeters();
      music::StartTune(music::Tune2);
      break;
    default:
      break;
  }
  if (MenuSelection == 6) MenuSelection = 5;
  if (MenuSelection == 0) MenuSelection = 1;
}

// Takes every waiting key; only the last character taken remains.
void PollKeyboard() {
  MenuKey = device::KeyPressed() ? device::ReadKey() : kNoKeyWaiting;
  while (device::KeyPressed()) MenuKey = device::ReadKey();
}

void RunItem() {
  switch (MenuSelection) {
    case 1:
      MenuKey = form::FillInApplication();
      break;
    case 2:
      MenuKey = form::ShowApplication();
      break;
    case 3:
      device::SetWindow(1, 1, 80, 25);
      roster::RunRosterViewer();
      break;
    case 4:
      ShowHelpPages();
      break;
    default:
      break;
  }
}

}  // namespace

void ShiftTicker(uint16_t first) {
  device::VideoRam& memory = device::VideoMemory();
  for (uint16_t i = 2; i <= 74; i += 2) memory[first + i - 2] = memory[first + i];
}

void RunMenuFrame() {
  device::SetWindow(1, 1, 80, 21);
  device::WaitRetraceEnd();
  music::ReadChannelLevels();
  DrawLevelMeters();
  DrawItems();
  ActOnKey();
  PollKeyboard();
}

void RunMainMenu() {
  for (;;) {
    device::ClearWindow();
    screens::DrawScreenImage(screens::MenuImage.data(), 0, screens::kMenuImageLength);
    do {
      RunMenuFrame();
    } while (MenuKey != 13);
    RunItem();
    if (!device::KeyPressed()) TickerPosition = static_cast<uint16_t>(TickerPosition % kReturnTickerDivisor + 1);
    if (MenuSelection == 5) return;
  }
}

}  // namespace shell
