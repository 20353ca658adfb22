// The OPL tap: the chip AdPlug's HSC player writes to. It keeps the register file as
// the player wrote it, derives the channel levels from key-ons, applies the fade to
// the operators' total levels on their way to the chip, and writes every register to
// the AdLib card's ports (device/adlib.h has the register map), which stamps it with
// the machine's clock.
#pragma once
#include <adplug/opl.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace music {

constexpr int kChannels = 9;
constexpr uint8_t kSilentLevel = 255;
constexpr int kFadeSteps = 63;
// Operator offsets of each channel's modulator; its carrier is 3 further on.
constexpr std::array<uint8_t, kChannels> kModulatorOffset = {0, 1, 2, 8, 9, 10, 16, 17, 18};

// The loudness a note starts with: min(15, (128 - a - b) div 8), a and b the total
// levels (0 loudest, 63 softest) of the channel's two operators.
constexpr uint8_t StartLevel(int modulator_tl, int carrier_tl) {
  const int level = (128 - modulator_tl - carrier_tl) / 8;
  return static_cast<uint8_t>(level < 15 ? level : 15);
}

class OplTap : public Copl {
 public:
  OplTap();
  void write(int reg, int val) override;
  void init() override;

  // Once a timer tick, before the player's update: levels decay one step, the fade
  // moves one step.
  void BeginTick();
  // Keys every channel off and clears the operator and channel registers.
  void Silence();
  void StartFade();
  void ResetFade();
  void SetSilentLevels() { levels_.fill(kSilentLevel); }

  const std::array<uint8_t, kChannels>& levels() const { return levels_; }
  const std::array<uint8_t, 256>& registers() const { return registers_; }
  int fade_step() const { return fade_step_; }
  // Notes started on a channel since power-on (for tests and dumps).
  uint32_t key_ons(int channel) const { return key_ons_[static_cast<size_t>(channel)]; }
  // What the chip was last sent for a register (the fade applied).
  uint8_t ChipValue(int reg) const;

 private:
  void SendToChip(int reg, uint8_t value);
  void SendTotalLevels();

  std::array<uint8_t, 256> registers_ = {};
  std::array<uint8_t, kChannels> levels_ = {};
  std::array<uint32_t, kChannels> key_ons_ = {};
  int fade_step_ = 0;
  bool fading_ = false;
};

}  // namespace music
