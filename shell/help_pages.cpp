// The two help pages, menu item 4. Page 2 is page 1 with its text area blanked, the page
// counter changed to "2" and the second text drawn into the area.
#include "shell/help_pages.h"

#include "device/console.h"
#include "effects/transitions.h"
#include "screens/decoder.h"
#include "screens/pictures.h"
#include "shell/menu_state.h"

namespace shell {

namespace {

// The help keys are compared as characters with scan codes: the 0 that comes before an
// extended key's code does nothing, and capital Q and I act as PgDn and PgUp.
constexpr uint8_t kPageDownKey = 'Q';  // 51h, PgDn
constexpr uint8_t kPageUpKey = 'I';    // 49h, PgUp
constexpr uint8_t kEnterKey = 13;

// Page 1's text area, in console coordinates of the full-screen window.
constexpr uint8_t kAreaLeft = 19, kAreaRight = 58, kAreaTop = 3, kAreaBottom = 17;
// The "1" of the picture's page counter "[1/2] PgUp/PgDn".
constexpr uint8_t kCounterColumn = 21, kCounterRow = 20;
constexpr uint16_t kPageTwoTextOffset = 36;  // column 19 of row 1

void DrawPageOne() { screens::DrawScreenImage(screens::HelpImage1.data(), 0, screens::kHelpImage1Length); }

void DrawPageTwo() {
  for (uint8_t x = kAreaLeft; x <= kAreaRight; ++x) {
    for (uint8_t y = kAreaTop; y <= kAreaBottom; ++y) {
      device::MoveCursor(x, y);
      device::WriteChar(' ');
    }
  }
  device::MoveCursor(kCounterColumn, kCounterRow);
  device::SetTextColor(15);
  device::WriteChar('2');
  screens::DrawScreenImage(screens::HelpImage2.data(), kPageTwoTextOffset, screens::kHelpImage2Length);
}

}  // namespace

void ShowHelpPages() {
  device::SetWindow(1, 1, 80, 25);
  device::ClearWindow();
  DrawPageOne();
  effects::OpenScreen(3);
  do {
    MenuKey = device::ReadKey();
    if (MenuKey == kPageDownKey) DrawPageTwo();
    if (MenuKey == kPageUpKey) DrawPageOne();  // covers every cell page 2 changed
  } while (MenuKey != kEnterKey);
}

}  // namespace shell
