// The AdLib's sound: the tunes rendered from the card's stamped writes, with each
// emulator, into memory and into a WAV file; and adplay playing the .hsc files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "device/adlib.h"
#include "device/machine.h"
#include "device/runtime.h"
#include "host/capture/wav_capture.h"
#include "music/player.h"
#include "tests/music/music_helpers.h"
#include "tests/support/machine_fixture.h"

namespace {

using music_testing::Measure;
using music_testing::RunTicks;

class AudioTest : public testing_support::MachineTest {
 protected:
  void TearDown() override {
    music::StopMusic();
    host::FinishWavCapture();
    device::adlib::Close();
    device::adlib::SelectEmulator("nuked");
    MachineTest::TearDown();
  }
};

// Plays a tune for the given ticks, rendering as the clock goes, as a device would.
std::vector<int16_t> Render(const music::Tune& tune, int ticks, int rate_hz = device::adlib::kRateHz) {
  device::adlib::Open(rate_hz, device::Now());
  music::StartTune(tune);
  std::vector<int16_t> samples;
  for (int i = 0; i < ticks; ++i) {
    RunTicks(1);
    const int64_t frames = device::adlib::FramesUntil(device::Now());
    const size_t at = samples.size();
    samples.resize(at + static_cast<size_t>(frames) * 2);
    device::adlib::Render(samples.data() + at, static_cast<int>(frames));
  }
  music::StopMusic();
  device::adlib::Close();
  return samples;
}

void ExpectMusic(const std::vector<int16_t>& samples, int channels) {
  const auto stats = Measure(samples, channels);
  EXPECT_GT(stats.rms, 0.03) << "not silence";
  EXPECT_LT(stats.rms, 0.5);
  EXPECT_LT(stats.peak, 0.99) << "no clipping";
  EXPECT_LT(stats.zero_crossing_rate, 0.2) << "not noise";
}

TEST_F(AudioTest, BothTunesRenderAsMusicAndTheSameRunGivesTheSameSamples) {
  for (const music::Tune* tune : {&music::Tune1, &music::Tune2}) {
    SetUp();  // both runs from power-on
    const auto first = Render(*tune, 273);  // 15 seconds
    EXPECT_NEAR(static_cast<double>(first.size()) / 2, 15.0 * device::adlib::kRateHz, 0.05 * device::adlib::kRateHz);
    ExpectMusic(first, 2);
    SetUp();
    const auto second = Render(*tune, 273);
    ASSERT_EQ(second.size(), first.size());
    size_t differ = 0;
    while (differ < first.size() && first[differ] == second[differ]) ++differ;
    EXPECT_EQ(differ, first.size()) << "the runs part at sample " << differ;
  }
}

// Every emulator plays both tunes as loud as Nuked does (the RMS of a minute within 1 dB)
// and never reaches full scale.
TEST_F(AudioTest, EveryEmulatorPlaysTheTunesAsLoudAsNuked) {
  constexpr int kMinute = 1092;  // timer ticks
  const auto decibels = [](double rms) { return 20 * std::log10(rms); };
  double nuked[2] = {};
  for (const device::adlib::EmulatorInfo& emulator : device::adlib::Emulators()) {
    ASSERT_TRUE(device::adlib::SelectEmulator(emulator.name));
    EXPECT_EQ(device::adlib::SelectedEmulator(), emulator.name);
    for (int tune = 0; tune < 2; ++tune) {
      SCOPED_TRACE(std::string(emulator.name) + ", tune " + std::to_string(tune + 1));
      SetUp();
      const auto samples = Render(tune == 0 ? music::Tune1 : music::Tune2, kMinute);
      ExpectMusic(samples, 2);
      const auto full_scale = std::count_if(samples.begin(), samples.end(), [](int16_t s) { return s >= 32767 || s <= -32767; });
      EXPECT_EQ(full_scale, 0) << "clipped";
      const double level = decibels(Measure(samples, 2).rms);
      if (emulator.name == "nuked") nuked[tune] = level;
      EXPECT_NEAR(level, nuked[tune], 1.0);
    }
  }
  EXPECT_FALSE(device::adlib::SelectEmulator("adlib gold"));
  EXPECT_EQ(device::adlib::SelectedEmulator(), device::adlib::Emulators().back().name);
}

TEST_F(AudioTest, AudioOpenedMidTuneTakesOverTheChipAsItStands) {
  // Sustained notes keyed on before the audio side opened sound at once.
  music::StartTune(music::Tune1);
  RunTicks(300);
  device::adlib::Open(device::adlib::kRateHz, device::Now());
  std::vector<int16_t> samples(2 * 2000);
  device::adlib::Render(samples.data(), 2000);  // 40 ms, before the next tick
  EXPECT_GT(Measure(samples, 2).rms, 0.01);
}

TEST_F(AudioTest, RenderingWithNoAudioOpenGivesSilence) {
  std::vector<int16_t> samples(512, 123);
  device::adlib::Render(samples.data(), 256);
  for (int16_t s : samples) EXPECT_EQ(s, 0);
}

TEST_F(AudioTest, WavCaptureWritesTheWholeRunAndFinishesOnTheWayOut) {
  const std::string path = music_testing::TempPath("capture.wav");
  ASSERT_TRUE(host::StartWavCapture(path));
  music::StartTune(music::Tune2);
  RunTicks(182);  // ten seconds of music
  music::StopMusic();
  device::AdvanceBy(device::TicksFromMilliseconds(1000));  // and one of silence
  const device::Ticks end = device::Now();
  EXPECT_THROW(device::Halt(0), testing_support::Halted);
  EXPECT_FALSE(host::WavCaptureActive());
  music_testing::Wav wav;
  ASSERT_TRUE(music_testing::ReadWav(path, wav));
  EXPECT_EQ(wav.rate_hz, device::adlib::kRateHz);
  EXPECT_EQ(wav.channels, 2);
  const double seconds = static_cast<double>(end) / device::kDotHz;
  EXPECT_NEAR(static_cast<double>(wav.samples.size()) / 2, seconds * device::adlib::kRateHz, 2.0);
  const size_t music_end = static_cast<size_t>(10.0 * device::adlib::kRateHz) * 2;
  ExpectMusic(std::vector<int16_t>(wav.samples.begin(), wav.samples.begin() + static_cast<ptrdiff_t>(music_end)), 2);
  const auto tail = Measure(std::vector<int16_t>(wav.samples.end() - 20000, wav.samples.end()), 2);
  EXPECT_LT(tail.rms, 0.001) << "silence after the stop";
  std::filesystem::remove(path);
}

TEST(Adplay, PlaysBothModulesAsMusic) {
  if (std::system("command -v adplay >/dev/null 2>&1") != 0) GTEST_SKIP() << "adplay is not installed";
  for (const char* name : {"tune1", "tune2"}) {
    SCOPED_TRACE(name);
    const std::string hsc = std::string(TUNE_HSC_DIR) + "/" + name + ".hsc";
    const std::string wav_path = music_testing::TempPath(std::string(name) + "_adplay.wav");
    // adplay plays the list once (-o) and stops; a minute is time enough either way. It
    // aborts where HOME is unset (it looks for its database there), as it can be in CI.
    const std::string command = "HOME=\"${HOME:-/tmp}\" timeout 60 adplay -q -o -O disk -d '" + wav_path +
                                "' -e nuked --stereo '" + hsc + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    music_testing::Wav wav;
    ASSERT_TRUE(music_testing::ReadWav(wav_path, wav));
    EXPECT_GT(static_cast<double>(wav.samples.size()) / wav.channels / wav.rate_hz, 60.0) << "a minute or more";
    ExpectMusic(wav.samples, wav.channels);
    std::filesystem::remove(wav_path);
  }
}

}  // namespace
