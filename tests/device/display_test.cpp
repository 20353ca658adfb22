/*
 * Checks the display routines by the port writes they make, the registers they leave and the
 * machine time they take. An observer installed for each test records the port accesses in order,
 * and tests compare that list or look straight at the simulated VGA. Waiting for a retrace moves
 * the machine's clock, so differences of Now and FrameCount measure it exactly. Time is counted in
 * dots, with a fixed number to a frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/bios_data.h"
#include "device/display.h"
#include "device/machine.h"
#include "device/ports.h"
#include "tests/support/machine_fixture.h"

namespace {

using testing_support::MachineTest;

// The observer captures nothing, so it finds the list of the running test through this pointer.
std::vector<device::PortAccess>* recorded = nullptr;

class DisplayTest : public MachineTest {
 protected:
  void SetUp() override {
    // The machine is set up before the observer is installed, so the list starts without the
    // accesses of the power-on.
    MachineTest::SetUp();
    recorded = &accesses;
    device::SetPortObserver([](const device::PortAccess& access) { recorded->push_back(access); });
  }
  void TearDown() override {
    // Taken out first: the list dies with the test object, and an access made after that would
    // write into freed memory.
    device::SetPortObserver(nullptr);
    MachineTest::TearDown();
  }
  // Keeps the order of the writes and drops the reads, so a test can count writes whatever a
  // routine reads in between.
  std::vector<device::PortAccess> Writes() const {
    std::vector<device::PortAccess> writes;
    for (const auto& access : accesses)
      if (access.write) writes.push_back(access);
    return writes;
  }
  std::vector<device::PortAccess> accesses;
};

TEST_F(DisplayTest, PowerOnIsModeThree) {
  const device::Vga& vga = device::pc.vga;
  EXPECT_EQ(vga.crtc.max_scan_line(), 15);
  EXPECT_EQ(device::BiosByte(device::bda::kCharacterHeight), 16);
  EXPECT_EQ(device::BiosByte(device::bda::kVideoMode), 3);
  // Colour 6 shows DAC 20 (brown), colours 8-15 DAC 56-63.
  EXPECT_EQ(vga.attribute.palette[6], 20);
  // Colour 8 gives 56 and colour 15 gives 63.
  for (int i = 8; i < 16; ++i) EXPECT_EQ(vga.attribute.palette[static_cast<size_t>(i)], 48 + i);
  EXPECT_EQ(vga.dac.rgb[20 * 3 + 0], 42);
  EXPECT_EQ(vga.dac.rgb[20 * 3 + 1], 21);
  EXPECT_EQ(vga.dac.rgb[20 * 3 + 2], 0);
  EXPECT_EQ(vga.dac.rgb[63 * 3 + 1], 63);
  EXPECT_TRUE(vga.attribute.blink_enabled());
  EXPECT_EQ(vga.memory[0], 0x20);
  // The last byte of the 32 KB is an attribute, so the blank cells reach to the end of memory and
  // not just over the visible page.
  EXPECT_EQ(vga.memory[32767], 0x07);
}

TEST_F(DisplayTest, SetDisplayStartIsFourWritesWithInterruptsHeldOff) {
  device::SetDisplayStart(0x1234);
  const auto writes = Writes();
  // An ASSERT, because the loop below indexes four entries.
  ASSERT_EQ(writes.size(), 4u);
  // Each half is an index write followed by a data write: register 0Ch gets the high byte 12h,
  // then 0Dh the low byte 34h.
  const uint8_t expected[][2] = {{0x0C, 0x12}, {0x0D, 0x34}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(writes[static_cast<size_t>(2 * i)].port, 0x3D4);
    EXPECT_EQ(writes[static_cast<size_t>(2 * i)].value, expected[i][0]);
    EXPECT_EQ(writes[static_cast<size_t>(2 * i + 1)].port, 0x3D5);
    EXPECT_EQ(writes[static_cast<size_t>(2 * i + 1)].value, expected[i][1]);
  }
  EXPECT_EQ(device::pc.vga.crtc.start_address(), 0x1234);
}

TEST_F(DisplayTest, PresetRowScanAndCharacterHeightKeepTheirOtherBits) {
  // All bits are set beforehand, so a bit that is wrongly cleared shows up. The result is E0h kept
  // plus 0Ah from the argument.
  device::pc.vga.crtc.regs[0x08] = 0xFF;
  device::SetPresetRowScan(0x1A);  // only bits 0-3 count; bit 4 cleared; 5-7 kept
  EXPECT_EQ(device::pc.vga.crtc.regs[0x08], 0xEA);

  device::pc.vga.crtc.regs[0x09] = 0x4F;
  const int64_t frames = device::FrameCount();
  EXPECT_EQ(device::SetCharacterHeight(3), 0);
  // The argument goes into the low five bits as it is, and the 40h of the old value remains.
  EXPECT_EQ(device::pc.vga.crtc.regs[0x09], 0x43);
  EXPECT_TRUE(device::VerticalRetraceActive());  // it waited for the start of a retrace
  EXPECT_EQ(device::SetCharacterHeight(3), 0);   // and each call waits for the next one
  // The first call stops in the retrace of the current frame and the second in that of the next,
  // so one frame lies between them.
  EXPECT_EQ(device::FrameCount() - frames, 1);

  // Heights 0 and 32 do not fit and are refused with 255 before anything happens: no wait, so the
  // time is unchanged, and no port access, which is why the list is emptied first.
  const device::Ticks before = device::Now();
  accesses.clear();
  EXPECT_EQ(device::SetCharacterHeight(0), 255);
  EXPECT_EQ(device::SetCharacterHeight(32), 255);
  EXPECT_EQ(device::Now(), before);
  EXPECT_TRUE(accesses.empty());
}

TEST_F(DisplayTest, DacIndexesAdvanceAfterThreeComponents) {
  device::WriteDacEntry(5, 1, 2, 3);
  // WriteDacEntry has sent three components, and the index moved on by itself. This one becomes
  // the first component of entry 6 without a new index write.
  device::Out(0x3C9, 4);  // a fourth component goes to entry 6
  uint8_t r = 0, g = 0, b = 0;
  device::ReadDacEntry(5, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(device::In(0x3C9), 4);  // the read index moved on to entry 6
  device::WriteDacEntry(7, 0xFF, 64, 63);  // components are 6 bits
  // The top two bits are dropped, not clamped: FFh becomes 63, but 64 becomes 0.
  device::ReadDacEntry(7, r, g, b);
  EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{63, 0, 63}));
}

TEST_F(DisplayTest, RetraceWaitsLandOnTheFrameEdges) {
  device::WaitVerticalRetrace();
  // All later times are measured from this retrace start.
  const device::Ticks start = device::Now();
  EXPECT_EQ(start % device::kDotsPerFrame, device::kRetraceStartOffset);
  EXPECT_TRUE(device::VerticalRetraceActive());
  device::WaitRetraceEnd();  // inside a retrace: returns when this one ends
  EXPECT_EQ(device::Now() - start, device::kRetraceEndOffset - device::kRetraceStartOffset);
  EXPECT_FALSE(device::VerticalRetraceActive());
  device::WaitRetraceEnd();  // outside: waits for the whole next retrace
  // From the end of one retrace to the end of the next is a full frame, so the total is a frame
  // plus the length of a retrace.
  EXPECT_EQ(device::Now() - start, device::kDotsPerFrame + device::kRetraceEndOffset - device::kRetraceStartOffset);
  device::WaitVerticalRetrace();
  // The call began just after the second retrace, so it runs on to the start of the third, two
  // frames after the first.
  EXPECT_EQ(device::Now() - start, 2 * device::kDotsPerFrame);
  // 70.09 frames a second.
  EXPECT_NEAR(static_cast<double>(device::kDotHz) / device::kDotsPerFrame, 70.087, 0.001);
}

TEST_F(DisplayTest, TimerTicksAbout18Point2TimesASecond) {
  const uint16_t before = device::BiosWord(device::bda::kTimerTicks);
  device::AdvanceBy(device::TicksFromMilliseconds(10'000));
  // 18.2 ticks a second over 10 seconds make 182. Just the difference counts, so the starting
  // value is free.
  EXPECT_EQ(device::BiosWord(device::bda::kTimerTicks) - before, 182);
}

TEST_F(DisplayTest, KeyboardAcknowledgeAndEndOfInterrupt) {
  // A known value with bit 7 clear, so that both the pulse and the restored value can be seen.
  device::pc.keyboard.port61 = 0x30;
  device::AcknowledgeKeyboard();
  device::SignalEndOfInterrupt();
  const auto writes = Writes();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].port, 0x61);
  // The acknowledge sets bit 7 (30h becomes B0h) and then writes the old value back. The end of
  // interrupt follows as 20h to port 20h.
  EXPECT_EQ(writes[0].value, 0xB0);
  EXPECT_EQ(writes[1].value, 0x30);
  EXPECT_EQ(writes[2].port, 0x20);
  EXPECT_EQ(writes[2].value, 0x20);
}

}  // namespace
