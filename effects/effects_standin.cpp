// Stand-ins until the transitions and the banner land: the palette save and restore,
// the services, and no visible effect.
#include "device/bios.h"
#include "device/display.h"
#include "effects/banner.h"
#include "effects/transitions.h"

namespace effects {

std::array<uint8_t, 768> SavedPalette = {};

void CloseScreen(uint8_t) {}
void OpenScreen(uint8_t) {}
void DrainKeyboard() {
  while (device::bios::PeekKey()) device::bios::ReadKey();
}
void WaitMilliseconds(uint16_t ms) {
  const uint32_t us = uint32_t{ms} * 1000;
  device::bios::WaitMicroseconds(static_cast<uint16_t>(us >> 16), static_cast<uint16_t>(us));
}
void BounceBanner(uint8_t, uint8_t, device::ShortString<255>) {}

}  // namespace effects
