// The transition selectors: palette save and restore traffic, the squash and expand as
// CRTC maximum-scan-line writes one a frame, and the collapse of video memory.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "device/bios_data.h"
#include "device/display.h"
#include "device/machine.h"
#include "effects/transitions.h"
#include "tests/effects/port_trace.h"
#include "tests/support/machine_fixture.h"

namespace {

using effects_test::PortTrace;
using effects_test::ScanLineWrite;
using effects_test::ScanLineWrites;

// A palette where every entry and component differs from its neighbours.
std::array<uint8_t, 768> TestPalette() {
  std::array<uint8_t, 768> rgb{};
  for (int i = 0; i < 256; ++i) {
    rgb[static_cast<size_t>(i) * 3] = static_cast<uint8_t>(i & 63);
    rgb[static_cast<size_t>(i) * 3 + 1] = static_cast<uint8_t>((i * 7 + 5) & 63);
    rgb[static_cast<size_t>(i) * 3 + 2] = static_cast<uint8_t>((i * 13 + 11) & 63);
  }
  return rgb;
}

void LoadDac(const std::array<uint8_t, 768>& rgb) {
  for (int i = 0; i < 256; ++i)
    device::WriteDacEntry(static_cast<uint8_t>(i), rgb[static_cast<size_t>(i) * 3], rgb[static_cast<size_t>(i) * 3 + 1],
                          rgb[static_cast<size_t>(i) * 3 + 2]);
}

std::array<uint8_t, 768> DacContents() {
  std::array<uint8_t, 768> rgb{};
  for (int i = 0; i < 256; ++i)
    device::ReadDacEntry(static_cast<uint8_t>(i), rgb[static_cast<size_t>(i) * 3], rgb[static_cast<size_t>(i) * 3 + 1],
                         rgb[static_cast<size_t>(i) * 3 + 2]);
  return rgb;
}

// The traffic of a palette save: index to 3C7h, then three reads of 3C9h, entries 0 to 255.
std::vector<device::PortAccess> SaveTraffic(const std::array<uint8_t, 768>& rgb, int64_t frame) {
  std::vector<device::PortAccess> traffic;
  for (int i = 0; i < 256; ++i) {
    traffic.push_back({true, 0x3C7, static_cast<uint8_t>(i), frame});
    for (int c = 0; c < 3; ++c) traffic.push_back({false, 0x3C9, rgb[static_cast<size_t>(i * 3 + c)], frame});
  }
  return traffic;
}

// The traffic of a palette restore: index to 3C8h, then red, green, blue to 3C9h.
std::vector<device::PortAccess> RestoreTraffic(const std::array<uint8_t, 768>& rgb, int64_t frame) {
  std::vector<device::PortAccess> traffic;
  for (int i = 0; i < 256; ++i) {
    traffic.push_back({true, 0x3C8, static_cast<uint8_t>(i), frame});
    for (int c = 0; c < 3; ++c) traffic.push_back({true, 0x3C9, rgb[static_cast<size_t>(i * 3 + c)], frame});
  }
  return traffic;
}

void ExpectTrafficStartsWith(const std::vector<device::PortAccess>& trace,
                             const std::vector<device::PortAccess>& expected) {
  ASSERT_GE(trace.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const device::PortAccess& a = trace[i];
    const device::PortAccess& e = expected[i];
    ASSERT_TRUE(a.write == e.write && a.port == e.port && a.value == e.value && a.frame == e.frame)
        << "access " << i << ": " << (a.write ? "out " : "in ") << std::hex << a.port << " " << int{a.value}
        << " frame " << std::dec << a.frame << ", expected " << (e.write ? "out " : "in ") << std::hex << e.port
        << " " << int{e.value} << " frame " << std::dec << e.frame;
  }
}

std::vector<uint8_t> Values(const std::vector<ScanLineWrite>& writes) {
  std::vector<uint8_t> values;
  for (const ScanLineWrite& w : writes) values.push_back(w.value);
  return values;
}

std::vector<uint8_t> Range(int from, int to) {
  std::vector<uint8_t> values;
  for (int v = from; from <= to ? v <= to : v >= to; v += from <= to ? 1 : -1) values.push_back(static_cast<uint8_t>(v));
  return values;
}

// The frame of the next retrace start (a call made during a retrace waits for the next one).
int64_t NextRetraceFrame() {
  return device::FrameCount() + (device::RetraceActiveAt(device::Now()) ? 1 : 0);
}

// The values written one a frame from the first retrace on, and no wait after the last
// (values the adapter refuses take no time). frames_before: FrameCount() before the call.
void ExpectOneAFrame(const std::vector<ScanLineWrite>& writes, const std::vector<uint8_t>& values,
                     int64_t frames_before, int64_t first_frame, int height) {
  EXPECT_EQ(Values(writes), values) << "height " << height;
  for (size_t i = 0; i < writes.size(); ++i)
    EXPECT_EQ(writes[i].frame, first_frame + static_cast<int64_t>(i)) << "height " << height << " write " << i;
  EXPECT_EQ(device::FrameCount(), writes.empty() ? frames_before : writes.back().frame) << "height " << height;
}

class TransitionsTest : public testing_support::MachineTest {};

TEST_F(TransitionsTest, SquashSavesThePaletteThenShrinksTheRowsOneScanLineAFrame) {
  const auto palette = TestPalette();
  LoadDac(palette);
  const int64_t start = device::FrameCount();
  PortTrace trace;
  effects::CloseScreen(6);

  EXPECT_EQ(effects::SavedPalette, palette);
  ExpectTrafficStartsWith(trace.accesses(), SaveTraffic(palette, start));
  const auto writes = ScanLineWrites(trace.accesses());
  EXPECT_EQ(Values(writes), Range(15, 1));
  for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(writes[i].frame, start + static_cast<int64_t>(i)) << i;
  EXPECT_EQ(device::pc.vga.crtc.max_scan_line(), 1);
  for (const device::PortAccess& a : trace.accesses())
    EXPECT_FALSE(a.write && a.port == 0x3C8) << "the squash writes no palette";
}

TEST_F(TransitionsTest, ExpandRestoresThePaletteThenGrowsTheRowsOneScanLineAFrame) {
  const auto palette = TestPalette();
  effects::SavedPalette = palette;
  LoadDac({});
  const int64_t start = device::FrameCount();
  PortTrace trace;
  effects::OpenScreen(3);

  EXPECT_EQ(DacContents(), palette);
  ExpectTrafficStartsWith(trace.accesses(), RestoreTraffic(palette, start));
  const auto writes = ScanLineWrites(trace.accesses());
  // At full height already, the first frame drops the rows to 2 scan lines at once.
  EXPECT_EQ(Values(writes), Range(1, 15));
  for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(writes[i].frame, start + static_cast<int64_t>(i)) << i;
  EXPECT_EQ(device::pc.vga.crtc.max_scan_line(), 15);
}

TEST_F(TransitionsTest, TheBiosCharacterHeightSetsTheRange) {
  struct Case {
    uint8_t height;
    std::vector<uint8_t> squash, expand;
  };
  // Height 0 gives a top of 255 as a byte; values past 31 are refused by the adapter.
  const Case cases[] = {
      {16, Range(15, 1), Range(1, 15)}, {8, Range(7, 1), Range(1, 7)}, {2, {1}, {1}},
      {1, {}, {}},                      {0, Range(31, 1), Range(1, 31)},
  };
  for (const Case& c : cases) {
    device::SetBiosByte(device::bda::kCharacterHeight, c.height);
    {
      const int64_t before = device::FrameCount(), first = NextRetraceFrame();
      PortTrace trace;
      effects::CloseScreen(6);
      ExpectOneAFrame(ScanLineWrites(trace.accesses()), c.squash, before, first, c.height);
    }
    const int64_t before = device::FrameCount(), first = NextRetraceFrame();
    PortTrace trace;
    effects::OpenScreen(3);
    ExpectOneAFrame(ScanLineWrites(trace.accesses()), c.expand, before, first, c.height);
  }
}

TEST_F(TransitionsTest, OtherTypesOnlySaveOrRestoreThePalette) {
  const auto palette = TestPalette();
  LoadDac(palette);
  device::VideoMemory().fill(0x5A);
  for (uint8_t type : {0, 1, 2, 3, 4, 5, 8, 200, 255}) {
    effects::SavedPalette.fill(0);
    const int64_t frame = device::FrameCount();
    const device::Ticks now = device::Now();
    PortTrace trace;
    effects::CloseScreen(type);
    EXPECT_EQ(effects::SavedPalette, palette) << int{type};
    ExpectTrafficStartsWith(trace.accesses(), SaveTraffic(palette, frame));
    EXPECT_EQ(trace.accesses().size(), SaveTraffic(palette, frame).size()) << int{type};
    EXPECT_EQ(device::Now(), now) << int{type};
  }
  for (uint8_t type : {0, 1, 2, 4, 6, 7, 200, 255}) {
    LoadDac({});
    const int64_t frame = device::FrameCount();
    const device::Ticks now = device::Now();
    PortTrace trace;
    effects::OpenScreen(type);
    EXPECT_EQ(trace.accesses().size(), RestoreTraffic(palette, frame).size()) << int{type};
    ExpectTrafficStartsWith(trace.accesses(), RestoreTraffic(palette, frame));
    EXPECT_EQ(device::Now(), now) << int{type};
  }
  for (uint8_t byte : device::VideoMemory()) ASSERT_EQ(byte, 0x5A);
}

// Collapse: rows R0..R24 on the screen and R25 in cells 2000-2079.
class CollapseTest : public testing_support::MachineTest {
 protected:
  static constexpr uint16_t kBlank = 0x0700;
  static constexpr uint16_t kBeyond = 0xA55A;  // cells 2080 on, which the collapse must not touch

  static uint16_t Cell(int index) {
    const auto& m = device::VideoMemory();
    return static_cast<uint16_t>(m[static_cast<size_t>(index) * 2] | m[static_cast<size_t>(index) * 2 + 1] << 8);
  }
  static void SetCell(int index, uint16_t value) {
    auto& m = device::VideoMemory();
    m[static_cast<size_t>(index) * 2] = static_cast<uint8_t>(value);
    m[static_cast<size_t>(index) * 2 + 1] = static_cast<uint8_t>(value >> 8);
  }
  // Row r's cell in column c: its character names the row, its attribute the column.
  static uint16_t R(int r, int c) { return static_cast<uint16_t>(('A' + r) | (c + 1) << 8); }

  void FillRows() {
    for (int r = 0; r <= 25; ++r)
      for (int c = 0; c < 80; ++c) SetCell(r * 80 + c, R(r, c));
    for (int i = 2080; i < 2240; ++i) SetCell(i, kBeyond);
  }

  // Checks cells 0-2079 against: row 12 = R0 except its first and last `closed` cells,
  // row 13 = R25, blank elsewhere.
  static void ExpectCollapsed(int closed, const std::string& when) {
    for (int r = 0; r <= 25; ++r)
      for (int c = 0; c < 80; ++c) {
        uint16_t expected = kBlank;
        if (r == 12 && c >= closed && c < 80 - closed) expected = R(0, c);
        if (r == 13) expected = R(25, c);
        ASSERT_EQ(Cell(r * 80 + c), expected) << when << ": row " << r << " column " << c;
      }
    for (int i = 2080; i < 2240; ++i) ASSERT_EQ(Cell(i), kBeyond) << when << ": cell " << i;
  }
};

TEST_F(CollapseTest, HalvesCloseOnTheMiddleThenTheMiddleRowClosesFromBothEnds) {
  const auto palette = TestPalette();
  LoadDac(palette);
  FillRows();
  const device::Ticks start = device::Now();
  const device::Ticks first_step = start + device::TicksFromMicroseconds(100'000);
  const device::Ticks step = device::TicksFromMicroseconds(10'000);
  // The passes take no time; look at the screen at every frame of the waits that follow.
  int frames_checked = 0;
  for (int64_t frame = 0; frame < 40; ++frame)
    host.At(frame, [&] {
      const device::Ticks now = device::Now();
      int closed = 0;
      while (closed < 40 && first_step + closed * step < now) ++closed;
      ExpectCollapsed(closed, "at " + std::to_string(now - start) + " ticks");
      ++frames_checked;
    });
  effects::CloseScreen(7);

  EXPECT_EQ(effects::SavedPalette, palette);
  EXPECT_GE(frames_checked, 30);
  ExpectCollapsed(40, "at the end");
  EXPECT_EQ(device::Now() - start, device::TicksFromMicroseconds(100'000) + 40 * step);
}

}  // namespace
