// DrainKeyboard and WaitMilliseconds.
#include <gtest/gtest.h>

#include "device/bios.h"
#include "device/console.h"
#include "device/display.h"
#include "device/machine.h"
#include "device/scan_codes.h"
#include "effects/transitions.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace scan = device::scan;

class ServicesTest : public testing_support::MachineTest {
 protected:
  // Presses keys one after another (a frame apart is not needed: the keyboard spaces its bytes).
  void PressAndDeliver(const std::vector<std::pair<uint8_t, bool>>& keys) {
    for (auto [scan, extended] : keys) {
      device::KeyDown(scan, extended);
      device::KeyUp(scan, extended);
    }
    // Time has to pass for the keyboard to deliver its bytes; without this the count of waiting
    // keys could fall short.
    device::AdvanceBy(device::TicksFromMilliseconds(50));
  }
};

TEST_F(ServicesTest, DrainKeyboardEmptiesTheBufferWithoutWaitingOrEchoing) {
  device::VideoMemory().fill(0x11);
  // 15 is the most a standard BIOS keyboard buffer holds: its ring has 16 slots and one stays
  // empty to tell full from empty.
  for (size_t keys : {size_t{0}, size_t{1}, size_t{5}, size_t{15}}) {
    std::vector<std::pair<uint8_t, bool>> presses;
    const std::pair<uint8_t, bool> pool[] = {
        {scan::kA, false}, {scan::kUp, true}, {scan::kEnter, false}, {scan::kSpace, false}, {scan::kPgDn, true}};
    for (size_t i = 0; i < keys; ++i) presses.push_back(pool[i % 5]);
    PressAndDeliver(presses);
    // Proves the keys arrived, since a drain of an empty buffer would pass the checks below for
    // nothing.
    ASSERT_EQ(device::bios::KeysWaiting(), static_cast<int>(keys));
    const device::Ticks now = device::Now();
    effects::DrainKeyboard();
    EXPECT_EQ(device::bios::KeysWaiting(), 0) << keys;
    // An unchanged clock shows that the drain never waited for a key, even with none pressed.
    EXPECT_EQ(device::Now(), now) << keys;
  }
  for (uint8_t byte : device::VideoMemory()) ASSERT_EQ(byte, 0x11);
  EXPECT_FALSE(device::KeyPressed());
}

TEST_F(ServicesTest, WaitMillisecondsWaitsTheWholeThirtyTwoBitMicrosecondCount) {
  // 100 ms is 100,000 us: high word 1, low word 86A0h; 65535 ms needs the product's full 32 bits.
  struct Case {
    uint16_t ms;
    int64_t microseconds;
  };
  // 65 and 66 straddle the 16-bit limit: 65,000 fits in one word, while 66,000 carries into the
  // high word and leaves 464 in the low one. Losing the high word would cut that wait to 464 us.
  for (const Case& c : {Case{0, 0}, Case{1, 1000}, Case{10, 10'000}, Case{65, 65'000}, Case{66, 66'000},
                        Case{100, 0x1'86A0}, Case{65535, 65'535'000}}) {
    const device::Ticks before = device::Now();
    effects::WaitMilliseconds(c.ms);
    EXPECT_EQ(device::Now() - before, device::TicksFromMicroseconds(c.microseconds)) << c.ms;
  }
}

}  // namespace
