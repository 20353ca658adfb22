/*
 * Stands between the player and the card: write records the value as given, then sends it on with
 * the fade applied. Since the stored registers stay unfaded, each fade step can work out the total
 * levels afresh from them. BeginTick drives both the fade and the decay of the channel levels.
 */
#include "music/opl_tap.h"

#include "device/adlib.h"
#include "device/ports.h"

namespace music {

OplTap::OplTap() {
  currType = TYPE_OPL2;
  levels_.fill(kSilentLevel);
}

uint8_t OplTap::ChipValue(int reg) const {
  const uint8_t value = registers_[static_cast<size_t>(reg & 0xFF)];
  return device::IsTotalLevelRegister(reg) ? device::SofterTotalLevel(value, fade_step_) : value;
}

void OplTap::SendToChip(int reg, uint8_t value) {
  device::Out(device::kAdLibIndexPort, static_cast<uint8_t>(reg));
  device::Out(device::kAdLibDataPort, value);
}

void OplTap::SendTotalLevels() {
  for (int c = 0; c < kChannels; ++c)
    for (int op = kModulatorOffset[static_cast<size_t>(c)], end = op + 6; op < end; op += 3)
      SendToChip(0x40 + op, ChipValue(0x40 + op));
}

void OplTap::write(int reg, int val) {
  if (currChip != 0 || reg < 0 || reg > 0xFF) return;  // one OPL2
  const uint8_t value = static_cast<uint8_t>(val);
  const int channel = reg - 0xB0;
  if (channel >= 0 && channel < kChannels) {
    const bool was_on = registers_[static_cast<size_t>(reg)] & 0x20;
    // Only a key-on bit going from 0 to 1 starts a note; a pitch change on a held note leaves its
    // level alone. Total levels of 16 and 0 give (128 - 16) / 8 = 14.
    if ((value & 0x20) && !was_on) {
      const int mod = kModulatorOffset[static_cast<size_t>(channel)];
      ++key_ons_[static_cast<size_t>(channel)];
      levels_[static_cast<size_t>(channel)] =
          StartLevel(registers_[static_cast<size_t>(0x40 + mod)] & 0x3F, registers_[static_cast<size_t>(0x43 + mod)] & 0x3F);
    }
  }
  registers_[static_cast<size_t>(reg)] = value;
  SendToChip(reg, ChipValue(reg));
}

void OplTap::init() {
  registers_.fill(0);
  device::adlib::Reset();
}

void OplTap::BeginTick() {
  // Level 0 still counts as sounding, so a note started at 15 turns silent on the 16th tick.
  for (uint8_t& level : levels_)
    if (level != kSilentLevel) level = level == 0 ? kSilentLevel : static_cast<uint8_t>(level - 1);
  // The fade holds at its last step until ResetFade.
  if (fading_ && fade_step_ < kFadeSteps) {
    ++fade_step_;
    SendTotalLevels();
  }
}

void OplTap::Silence() {
  for (int c = 0; c < kChannels; ++c) write(0xB0 + c, registers_[static_cast<size_t>(0xB0 + c)] & ~0x20);
  for (int base : {0x20, 0x40, 0x60, 0x80, 0xE0})
    for (int op = 0; op < 0x16; ++op)
      if ((op & 7) < 6) write(base + op, 0);
  for (int base : {0xA0, 0xB0, 0xC0})
    for (int c = 0; c < kChannels; ++c) write(base + c, 0);
  // A chip that keeps its envelopes would hold the released notes with a release
  // rate of 0; the card is reset instead, so nothing rings on.
  device::adlib::Reset();
  levels_.fill(kSilentLevel);
}

void OplTap::StartFade() { fading_ = true; }

void OplTap::ResetFade() {
  fading_ = false;
  fade_step_ = 0;
}

}  // namespace music
