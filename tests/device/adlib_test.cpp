// The AdLib card: its timers and status as a detection routine reads them, and its sound,
// which applies each register write at the sample of the machine time it was made.
#include "device/adlib.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/machine.h"
#include "device/ports.h"

namespace {

using device::adlib::kRateHz;

// The card belongs to the one simulated machine that the tests share, so it is powered on afresh
// before each of them. Close runs after each test, even one that a failed ASSERT ended early and
// one that never called Open.
class AdLibTest : public ::testing::Test {
 protected:
  void SetUp() override { device::PowerOn(); }
  void TearDown() override { device::adlib::Close(); }
  // The index port selects the register that the next write to the data port reaches, so the order
  // of the two is fixed.
  static void Write(uint8_t reg, uint8_t value) {
    device::Out(device::kAdLibIndexPort, reg);
    device::Out(device::kAdLibDataPort, value);
  }
  // The index port, when read, gives the status, not the register number last written.
  static uint8_t Status() { return device::In(device::kAdLibIndexPort); }
  // Only machine time moves. Nothing sleeps, so a wait is exact and a limit can be tested to the
  // microsecond.
  static void Wait(int64_t microseconds) { device::AdvanceBy(device::TicksFromMicroseconds(microseconds)); }
};

TEST_F(AdLibTest, TimersSetTheStatusFlagsAsADetectionRoutineSeesThem) {
  struct Step {
    const char* name;
    int reg;  // -1: wait
    int value;  // the byte written, or microseconds to wait
    uint8_t status;  // read after the step
  };
  // The steps build on each other and cannot be reordered. A timer counts up from its value to
  // 256: FFh leaves one count of 80 us, so 79 us shows nothing and 81 us does; FEh on timer 2
  // leaves two of 320 us, 640 in all. The low bits 06h stay set throughout. Timer 1 adds 80h and
  // 40h for C6h, timer 2 adds 80h and 20h for A6h.
  const Step steps[] = {
      {"both timers masked", 0x04, 0x60, 0x06},
      {"flags reset", 0x04, 0x80, 0x06},
      {"timer 1 at FFh: one count of 80 us", 0x02, 0xFF, 0x06},
      {"start timer 1, timer 2 masked", 0x04, 0x21, 0x06},
      {"79 us later", -1, 79, 0x06},
      {"81 us: timer 1 ran out", -1, 2, 0xC6},
      {"the flag stays", -1, 1000, 0xC6},
      {"flags reset", 0x04, 0x80, 0x06},
      {"the timer runs on: its next overflow sets the flag again", -1, 81, 0xC6},
      {"flags reset", 0x04, 0x80, 0x06},
      {"timer 2 at FEh: two counts of 320 us", 0x03, 0xFE, 0x06},
      {"start timer 2 alone", 0x04, 0x02, 0x06},
      {"639 us later", -1, 639, 0x06},
      {"641 us: timer 2 ran out", -1, 2, 0xA6},
      {"flags reset, timers stopped", 0x04, 0x80, 0x06},
      {"timer 1 started but masked", 0x04, 0x41, 0x06},
      {"a masked timer sets no flag", -1, 1000, 0x06},
  };
  for (const Step& step : steps) {
    if (step.reg < 0) Wait(step.value);
    else Write(static_cast<uint8_t>(step.reg), static_cast<uint8_t>(step.value));
    EXPECT_EQ(Status(), step.status) << step.name;
  }
  EXPECT_EQ(device::In(device::kAdLibDataPort), 0xFF) << "the data port is write-only";
}

TEST_F(AdLibTest, RegistersFollowTheWritesAndAResetClearsThem) {
  Write(0xB0, 0x31);
  Write(0x40, 0x3F);
  EXPECT_EQ(device::pc.adlib.registers[0xB0], 0x31);
  EXPECT_EQ(device::pc.adlib.registers[0x40], 0x3F);
  // Reset clears the registers without the machine being powered on again.
  device::adlib::Reset();
  EXPECT_EQ(device::pc.adlib.registers[0xB0], 0);
  EXPECT_EQ(device::pc.adlib.registers[0x40], 0);
}

// A note keyed on 10 ms into the sound: silence up to its sample, the note after it.
TEST_F(AdLibTest, EachWriteSoundsFromTheSampleItsTimeFallsOn) {
  // Sample 0 falls on this moment. Open must get the same value that the key-on is later measured
  // from, or the expected sample would be off.
  const device::Ticks start = device::Now();
  device::adlib::Open(kRateHz, start);
  const struct {
    uint8_t reg, value;
  } instrument[] = {{0x20, 0x01}, {0x23, 0x01}, {0x40, 0x10}, {0x43, 0x00}, {0x60, 0xF0},
                    {0x63, 0xF0}, {0x80, 0x77}, {0x83, 0x77}, {0xA0, 0x98}};
  // These writes are all made at the start time, without a key-on among them, so the sound stays
  // silent until B0h is written.
  for (const auto& w : instrument) Write(w.reg, w.value);
  const device::Ticks key_on = start + device::TicksFromMilliseconds(10);
  device::AdvanceTo(key_on);
  Write(0xB0, 0x31);
  Wait(20'000);
  const int64_t frames = device::adlib::FramesUntil(device::Now());
  // 10 ms before the key-on and 20 ms after it make 30 ms. This is an ASSERT because the buffer
  // below is sized from the count.
  ASSERT_NEAR(static_cast<double>(frames), 0.030 * kRateHz, 1.0);
  // Two samples a frame, left and right, which is why an index is halved below to get a frame.
  std::vector<int16_t> samples(static_cast<size_t>(frames) * 2);
  device::adlib::Render(samples.data(), static_cast<int>(frames));
  // If all is silent this gives the size of the buffer, twice the number of frames, which lies far
  // beyond the 2 ms limit and so fails the test.
  const size_t first_sound = [&] {
    for (size_t i = 0; i < samples.size(); ++i)
      if (samples[i] != 0) return i / 2;
    return samples.size();
  }();
  // The key-on's sample: the first at or after its time.
  const size_t due = static_cast<size_t>(((key_on - start) * kRateHz + device::kDotHz - 1) / device::kDotHz);
  // The division for due rounds up: a key-on that falls between two samples belongs to the later
  // one, and a time exactly on a sample keeps that sample.
  EXPECT_GE(first_sound, due) << "nothing sounds before the key-on";
  EXPECT_LT(first_sound, due + kRateHz / 500) << "the note starts within 2 ms of it";
  // Render uses up the frames it delivers, so the count for the same moment drops to zero.
  EXPECT_EQ(device::adlib::FramesUntil(device::Now()), 0) << "all rendered";
}

}  // namespace
