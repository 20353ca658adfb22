// The player on the emulated machine: the timer hook, the tunes' levels over whole
// passes, the loop, the fade, the stop on every way out, the version line.
#include <gtest/gtest.h>

#include <vector>

#include "device/console.h"
#include "device/runtime.h"
#include "music/hsc_module.h"
#include "music/opl_tap.h"
#include "music/player.h"
#include "tests/music/music_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using music_testing::RunTicks;
using testing_support::ScreenText;

class PlayerTest : public testing_support::MachineTest {
 protected:
  void TearDown() override {
    music::StopMusic();
    device::SetProgramArguments({});
    MachineTest::TearDown();
  }
};

// Ticks in one pass of a tune's order list.
int64_t PassTicks(const music::Tune& tune) { return music::hsc::OrderLength(tune.data) * 64 * 2; }

std::vector<std::array<uint8_t, 9>> LevelTrace(int64_t ticks) {
  std::vector<std::array<uint8_t, 9>> trace;
  for (int64_t i = 0; i < ticks; ++i) {
    RunTicks(1);
    music::ReadChannelLevels();
    trace.push_back(music::ChannelLevels);
  }
  return trace;
}

struct TuneCase {
  const char* name;
  const music::Tune* tune;
};
const TuneCase kTunes[] = {{"tune 1", &music::Tune1}, {"tune 2", &music::Tune2}};

TEST_F(PlayerTest, StartTuneHooksTheTimerAndEveryChannelPlaysNotes) {
  for (const TuneCase& t : kTunes) {
    SCOPED_TRACE(t.name);
    ASSERT_TRUE(music::StartTune(*t.tune));
    music::ReadChannelLevels();
    for (uint8_t level : music::ChannelLevels) EXPECT_EQ(level, 255);
    std::array<uint32_t, 9> before;
    for (int c = 0; c < 9; ++c) before[static_cast<size_t>(c)] = music::Tap().key_ons(c);
    std::array<int, 9> loud = {};  // ticks at level 8 or more: a lit bar
    for (const auto& levels : LevelTrace(PassTicks(*t.tune)))
      for (int c = 0; c < 9; ++c)
        if (levels[static_cast<size_t>(c)] != 255 && levels[static_cast<size_t>(c)] >= 8) ++loud[static_cast<size_t>(c)];
    for (int c = 0; c < 9; ++c) {
      EXPECT_GT(music::Tap().key_ons(c) - before[static_cast<size_t>(c)], 30u) << "channel " << c + 1;
      EXPECT_GT(loud[static_cast<size_t>(c)], 50) << "channel " << c + 1;
    }
  }
}

TEST_F(PlayerTest, TheSecondPassPlaysExactlyAsTheFirst) {
  // The order list's loop goes straight back to the start: no gap, no drift, and the
  // first notes of the second pass sound as they did the first time.
  for (const TuneCase& t : kTunes) {
    SCOPED_TRACE(t.name);
    music::StartTune(*t.tune);
    const int64_t pass = PassTicks(*t.tune);
    const auto first = LevelTrace(pass);
    const auto second = LevelTrace(pass);
    // The notes of the last row may still die away over the first 16 ticks.
    for (int64_t i = 16; i < pass; ++i)
      ASSERT_EQ(first[static_cast<size_t>(i)], second[static_cast<size_t>(i)]) << "tick " << i;
  }
}

TEST_F(PlayerTest, NoSustainedNoteIsHeldForLong) {
  // A note of a sustaining instrument (carrier EG bit) that is never keyed off nor
  // replaced would ring on: over two passes none is held past 6 seconds.
  constexpr int64_t kLongestHold = 6 * 182 / 10;
  for (const TuneCase& t : kTunes) {
    SCOPED_TRACE(t.name);
    music::StartTune(*t.tune);
    std::array<int64_t, 9> held = {};
    std::array<uint32_t, 9> key_ons = {};
    for (int64_t i = 0; i < 2 * PassTicks(*t.tune); ++i) {
      RunTicks(1);
      const music::OplTap& tap = music::Tap();
      for (int c = 0; c < 9; ++c) {
        const size_t ch = static_cast<size_t>(c);
        const bool keyed = tap.registers()[0xB0 + ch] & 0x20;
        const bool sustains = tap.registers()[0x23 + music::kModulatorOffset[ch]] & 0x20;
        held[ch] = (keyed && sustains && tap.key_ons(c) == key_ons[ch]) ? held[ch] + 1 : 0;
        key_ons[ch] = tap.key_ons(c);
        ASSERT_LT(held[ch], kLongestHold) << "channel " << c + 1 << " at tick " << i;
      }
    }
  }
}

TEST_F(PlayerTest, FadeLowersTheChipButNotTheLevels) {
  music::StartTune(music::Tune1);
  RunTicks(300);
  const auto plain = LevelTrace(100);
  music::StartTune(music::Tune1);
  RunTicks(300);
  music::FadeOutMusic();
  const auto faded = LevelTrace(100);
  EXPECT_EQ(plain, faded);
  EXPECT_EQ(music::Tap().fade_step(), 63);
  for (int c = 0; c < 9; ++c)
    for (int op : {0, 3}) EXPECT_EQ(music::Tap().ChipValue(0x40 + music::kModulatorOffset[static_cast<size_t>(c)] + op) & 0x3F, 63);
  // Starting a tune again resets the fade.
  music::StartTune(music::Tune1);
  EXPECT_EQ(music::Tap().fade_step(), 0);
}

TEST_F(PlayerTest, StopMusicRestoresTheHookClearsTheChipAndSilencesTheLevels) {
  const device::InterruptHandler bios_hook = device::GetVector(0x1C);
  music::StartTune(music::Tune2);
  EXPECT_NE(device::GetVector(0x1C), bios_hook);
  RunTicks(200);
  music::StopMusic();
  EXPECT_FALSE(music::MusicPlaying());
  EXPECT_EQ(device::GetVector(0x1C), bios_hook);
  const auto registers = music::Tap().registers();
  for (int reg = 0x20; reg <= 0xF5; ++reg)
    if (reg != 0xBD) {
      EXPECT_EQ(registers[static_cast<size_t>(reg)], 0) << std::hex << reg;
    }
  const auto after = LevelTrace(40);
  for (const auto& levels : after)
    for (uint8_t level : levels) EXPECT_EQ(level, 255);
  EXPECT_EQ(music::Tap().registers(), registers) << "nothing plays after the stop";
  music::StopMusic();  // no tune: nothing to do
  EXPECT_EQ(device::GetVector(0x1C), bios_hook);
}

TEST_F(PlayerTest, StartTuneRestartsFromTheBeginning) {
  music::StartTune(music::Tune1);
  const auto start = LevelTrace(60);
  RunTicks(500);
  music::StartTune(music::Tune1);
  music::ReadChannelLevels();
  for (uint8_t level : music::ChannelLevels) EXPECT_EQ(level, 255);
  EXPECT_EQ(LevelTrace(60), start);
}

TEST_F(PlayerTest, EveryWayOutStopsTheMusic) {
  const device::InterruptHandler bios_hook = device::GetVector(0x1C);
  music::InitMusicPlayer();
  music::StartTune(music::Tune1);
  RunTicks(20);
  EXPECT_THROW(device::Halt(0), testing_support::Halted);
  EXPECT_FALSE(music::MusicPlaying());
  EXPECT_EQ(device::GetVector(0x1C), bios_hook);
  // The next run's halt stops it again.
  music::StartTune(music::Tune1);
  device::SetIOResult(5);
  EXPECT_THROW(device::CheckIO(), testing_support::Halted);
  EXPECT_FALSE(music::MusicPlaying());
}

TEST_F(PlayerTest, AModuleThatFailsTheChecksDoesNotPlay) {
  std::vector<uint8_t> bad(music::Tune2.data, music::Tune2.data + music::Tune2.size);
  bad[music::hsc::kOrderOffset + 1] = 0x80 | 0x01;  // a jump onto itself
  const device::InterruptHandler bios_hook = device::GetVector(0x1C);
  EXPECT_FALSE(music::StartTune(music::Tune{bad.data(), static_cast<uint32_t>(bad.size())}));
  EXPECT_FALSE(music::MusicPlaying());
  EXPECT_EQ(device::GetVector(0x1C), bios_hook);
}

TEST_F(PlayerTest, VersionLineOnlyWhenTheLastArgumentIsTheSwitch) {
  struct Case {
    std::vector<std::string> arguments;
    bool shown;
  };
  const Case cases[] = {{{"/#"}, true}, {{"x", "/#"}, true}, {{"/#", "x"}, false}, {{}, false},
                        {{"/# "}, false}, {{"/"}, false}};
  for (const Case& c : cases) {
    device::ClearWindow();
    device::SetProgramArguments(c.arguments);
    music::InitMusicPlayer();
    const std::string expected = "- " + music::VersionLine();
    if (c.shown) {
      EXPECT_EQ(ScreenText(0, 0, static_cast<int>(expected.size())), expected);
      EXPECT_EQ(device::CursorRow(), 2) << "a line end follows";
      EXPECT_EQ(device::CursorColumn(), 1);
    } else {
      EXPECT_EQ(ScreenText(0, 0, 4), "    ");
      EXPECT_EQ(device::CursorRow(), 1);
    }
  }
  EXPECT_NE(music::VersionLine().find("AdPlug 2."), std::string::npos);
}

}  // namespace
