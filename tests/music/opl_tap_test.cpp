// The level rule and the fade, on the tap alone, from fixed register writes.
#include <gtest/gtest.h>

#include "device/machine.h"
#include "music/opl_tap.h"

namespace {

using music::OplTap;

class OplTapTest : public ::testing::Test {
 protected:
  void SetUp() override { device::PowerOn(); }
  // Total levels of channel c (0-based) and a key-on, as the HSC player writes them.
  void KeyOn(int c, int mod_tl, int car_tl, int ksl_bits = 0) {
    const int op = music::kModulatorOffset[static_cast<size_t>(c)];
    tap.write(0x40 + op, ksl_bits | mod_tl);
    tap.write(0x43 + op, ksl_bits | car_tl);
    tap.write(0xA0 + c, 0x6B);
    tap.write(0xB0 + c, 0);
    tap.write(0xB0 + c, 0x31);
  }
  uint8_t Level(int c) const { return tap.levels()[static_cast<size_t>(c)]; }
  OplTap tap;
};

TEST(StartLevel, FollowsTheTotalLevelsOfBothOperators) {
  struct Case { int a, b, level; };
  for (const Case& c : {Case{0, 0, 15}, Case{8, 0, 15}, Case{16, 0, 14}, Case{20, 4, 13}, Case{0, 20, 13},
                        Case{60, 3, 8}, Case{63, 63, 0}, Case{63, 56, 1}, Case{63, 57, 1}, Case{63, 58, 0}})
    EXPECT_EQ(music::StartLevel(c.a, c.b), c.level) << c.a << " + " << c.b;
}

TEST_F(OplTapTest, SilentUntilTheFirstKeyOn) {
  for (int c = 0; c < 9; ++c) EXPECT_EQ(Level(c), 255);
  tap.write(0x40, 10);
  tap.write(0xA0, 0x40);
  tap.write(0xB0, 0x11);  // frequency without the key bit
  EXPECT_EQ(Level(0), 255);
}

TEST_F(OplTapTest, KeyOnSetsTheLevelAndEachTickLowersItUntilSilence) {
  KeyOn(0, 20, 4, 0x80);  // the key scale bits do not count
  EXPECT_EQ(Level(0), 13);
  for (int expected = 12; expected >= 0; --expected) {
    tap.BeginTick();
    EXPECT_EQ(Level(0), expected);
  }
  tap.BeginTick();
  EXPECT_EQ(Level(0), 255);
  tap.BeginTick();
  EXPECT_EQ(Level(0), 255);
  for (int c = 1; c < 9; ++c) EXPECT_EQ(Level(c), 255);
}

TEST_F(OplTapTest, OnlyANewKeyOnRestartsTheLevel) {
  KeyOn(4, 0, 0);
  EXPECT_EQ(Level(4), 15);
  tap.BeginTick();
  tap.BeginTick();
  EXPECT_EQ(Level(4), 13);
  // A slide rewrites the frequency with the key still down; a volume change alters
  // the registers but not the level of the sounding note.
  tap.write(0xB4, 0x32);
  tap.write(0x43 + music::kModulatorOffset[4], 40);
  EXPECT_EQ(Level(4), 13);
  // Key off, then on again: the new note starts from the total levels now in force.
  tap.write(0xB4, 0x12);
  tap.write(0xB4, 0x32);
  EXPECT_EQ(Level(4), 11);  // (128 - 0 - 40) div 8
}

TEST_F(OplTapTest, TheLastChannelUsesItsOwnOperators) {
  KeyOn(8, 63, 63);
  EXPECT_EQ(Level(8), 0);
  tap.BeginTick();
  EXPECT_EQ(Level(8), 255);
  KeyOn(8, 24, 0);
  EXPECT_EQ(Level(8), 13);
  EXPECT_EQ(tap.registers()[0x40 + 18], 24);
  EXPECT_EQ(tap.registers()[0x43 + 18], 0);
}

TEST_F(OplTapTest, FadeRaisesTheChipsTotalLevelsOneStepATickAndLeavesTheLevelsAlone) {
  KeyOn(0, 20, 0, 0x40);
  KeyOn(3, 2, 50);
  tap.StartFade();
  for (int step = 1; step <= 70; ++step) {
    tap.BeginTick();
    const int fade = step < 63 ? step : 63;
    EXPECT_EQ(tap.fade_step(), fade);
    EXPECT_EQ(tap.ChipValue(0x40), 0x40 | std::min(63, 20 + fade)) << step;
    EXPECT_EQ(tap.ChipValue(0x43), 0x40 | std::min(63, fade)) << step;
    EXPECT_EQ(tap.ChipValue(0x48), std::min(63, 2 + fade)) << step;
    EXPECT_EQ(tap.ChipValue(0x4B), std::min(63, 50 + fade)) << step;
    // The register file keeps what the player wrote; the levels decay as ever.
    EXPECT_EQ(tap.registers()[0x40], 0x40 | 20);
    EXPECT_EQ(Level(0), step <= 13 ? 13 - step : 255);
    EXPECT_EQ(Level(3), step <= 9 ? 9 - step : 255);
  }
  // A key-on during the fade takes its level from the unfaded total levels.
  KeyOn(1, 0, 0);
  EXPECT_EQ(Level(1), 15);
  EXPECT_EQ(tap.ChipValue(0x41), 63);
  tap.ResetFade();
  EXPECT_EQ(tap.ChipValue(0x41), 0);
}

TEST_F(OplTapTest, SilenceKeysOffAndClearsEveryOperatorAndChannelRegister) {
  for (int c = 0; c < 9; ++c) KeyOn(c, 10, 10);
  tap.write(0x20, 0x21);
  tap.write(0xE3, 2);
  tap.write(0xC5, 0x0B);
  tap.write(0x83, 0x45);
  tap.Silence();
  for (int reg = 0x20; reg <= 0xF5; ++reg)
    if (reg != 0xBD) {
      EXPECT_EQ(tap.registers()[static_cast<size_t>(reg)], 0) << std::hex << reg;
    }
  for (int c = 0; c < 9; ++c) EXPECT_EQ(Level(c), 255);
}

}  // namespace
