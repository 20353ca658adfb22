// The BIOS beep: a BEL written through the console sounds the PC speaker at 896 Hz for
// 31/64 s, holds the program that long, tells the front end, and is heard in the
// machine's sound beside the card's.
#include "device/speaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "device/bios.h"
#include "device/machine.h"
#include "device/sound.h"

namespace {

constexpr int kRate = 48000;

struct BeepCounter : device::HostLink {
  void SyncTo(device::Ticks) override {}
  void OnFrame(int64_t) override {}
  void OnBeep() override { ++beeps; }
  int beeps = 0;
};

// The level of frequency hz in the left channel of frames [from, to) (Goertzel).
double Level(const std::vector<int16_t>& stereo, int from, int to, double hz) {
  const double k = 2 * std::cos(2 * M_PI * hz / kRate);
  double s1 = 0, s2 = 0;
  for (int i = from; i < to; ++i) {
    const double s = stereo[static_cast<size_t>(i) * 2] + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return std::sqrt(s1 * s1 + s2 * s2 - k * s1 * s2) / (to - from);
}

TEST(Speaker, TheBiosBeepSoundsItsToneForItsTimeAndHoldsTheCaller) {
  device::PowerOn();
  BeepCounter host;
  device::AttachHost(&host);
  device::sound::Open(kRate, device::Now());
  const device::Ticks start = device::Now();
  device::bios::TeletypeOutput(7);
  EXPECT_EQ(device::Now() - start, device::speaker::kBeepDuration) << "the BIOS returns when the beep is over";
  EXPECT_EQ(host.beeps, 1);
  device::AdvanceBy(device::TicksFromMilliseconds(200));
  std::vector<int16_t> samples(static_cast<size_t>(device::sound::FramesUntil(device::Now())) * 2);
  device::sound::Render(samples.data(), static_cast<int>(samples.size() / 2));
  device::sound::Close();
  device::AttachHost(nullptr);
  const int beep_frames = 31 * kRate / 64;
  ASSERT_GT(samples.size() / 2, static_cast<size_t>(beep_frames + 4800));
  EXPECT_GT(Level(samples, 0, beep_frames, 896.4), 2000) << "the tone, while it lasts";
  EXPECT_LT(Level(samples, 0, beep_frames, 1500.0), 200) << "and no other";
  EXPECT_LT(Level(samples, beep_frames + 48, beep_frames + 4800, 896.4), 1) << "silence after it";
}

}  // namespace
