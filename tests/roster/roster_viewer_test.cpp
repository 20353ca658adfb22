// The viewer on a powered-on machine: the positions it gives the display frame by frame,
// read back from the CRTC writes, and what it leaves behind in video memory, the vectors,
// the keyboard and the BIOS buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "device/bios.h"
#include "device/display.h"
#include "device/keyboard.h"
#include "device/machine.h"
#include "device/ports.h"
#include "device/scan_codes.h"
#include "roster/roster_table.h"
#include "roster/roster_viewer.h"
#include "roster/scroll_state.h"
#include "tests/support/machine_fixture.h"

namespace {

using testing_support::MachineTest;

using device::scan::kDown;
using device::scan::kEnter;
using device::scan::kEsc;
using device::scan::kPgDn;
using device::scan::kPgUp;
using device::scan::kUp;

constexpr int kLastPosition = 2304;

// Each preset row scan write completes one position setting: the start address written
// before it (whole rows of 80 cells) and the row scan give the scan line shown on top.
struct CrtcWatch {
  uint8_t index = 0;
  uint16_t start = 0;
  std::vector<int> positions;
};
CrtcWatch* watch = nullptr;

void ObservePort(const device::PortAccess& access) {
  if (!access.write) return;
  if (access.port == 0x3D4) watch->index = access.value;
  if (access.port != 0x3D5) return;
  if (watch->index == 0x0C) watch->start = static_cast<uint16_t>((watch->start & 0x00FF) | access.value << 8);
  if (watch->index == 0x0D) watch->start = static_cast<uint16_t>((watch->start & 0xFF00) | access.value);
  if (watch->index == 0x08) watch->positions.push_back(watch->start / 80 * 16 + (access.value & 0x0F));
}

// The settings of one visit, split into its three phases.
struct Visit {
  std::vector<int> glide_in, scroll, glide_out;
};

class RosterViewer : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    roster::BuildRoster();
    roster::LastScanCode = 0;
    watch = &crtc;
    device::SetPortObserver(ObservePort);
  }
  void TearDown() override {
    device::SetPortObserver(nullptr);
    watch = nullptr;
    MachineTest::TearDown();
  }

  // Runs one visit and splits its settings. The glide in ends with the first setting of
  // its target; the glide out starts with seven settings of the position it leaves from
  // (its speed is below 7 for the first six steps).
  Visit RunVisit() {
    crtc.positions.clear();
    const int target = roster::ScrollPosition;
    roster::RunRosterViewer();
    const std::vector<int>& all = crtc.positions;
    Visit visit;
    const auto in_end = std::find_if(all.begin(), all.end(), [&](int p) { return p >= target; });
    EXPECT_NE(in_end, all.end());
    if (in_end == all.end()) return visit;
    const int left_at = roster::ScrollPosition;
    const auto last_left = std::find(all.rbegin(), all.rend(), left_at);
    EXPECT_NE(last_left, all.rend());
    if (last_left == all.rend()) return visit;
    const auto out_begin = last_left.base() - 7;
    visit.glide_in.assign(all.begin(), in_end + 1);
    visit.scroll.assign(in_end + 1, out_begin);
    visit.glide_out.assign(out_begin, all.end());
    return visit;
  }

  void Hold(int64_t from, int64_t to, uint8_t scan) {
    host.At(from, [=] { device::KeyDown(scan, false); });
    host.At(to, [=] { device::KeyUp(scan, false); });
  }

  CrtcWatch crtc;
};

TEST_F(RosterViewer, FirstVisitGlidesInAndOutInTheFiguresGiven) {
  host.Press(150, kEsc);
  const Visit visit = RunVisit();

  const std::vector<int>& in = visit.glide_in;
  ASSERT_EQ(in.size(), 141u);
  EXPECT_EQ(std::vector<int>(in.begin(), in.begin() + 10), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 2, 3}));
  // 78 accelerating frames bring q to 407 at v = 78 (11 a frame); one cruise frame
  // shows 407 and moves on to 418; 61 braking frames end at q = 801, v = 17; then 800.
  EXPECT_EQ(in[77], 396);
  EXPECT_EQ(in[78], 407);
  EXPECT_EQ(in[79], 418);
  EXPECT_EQ(std::vector<int>(in.end() - 3, in.end()), (std::vector<int>{797, 799, 800}));
  EXPECT_TRUE(std::is_sorted(in.begin(), in.end()));

  ASSERT_FALSE(visit.scroll.empty());
  for (int p : visit.scroll) EXPECT_EQ(p, 800);

  const std::vector<int>& out = visit.glide_out;
  ASSERT_EQ(out.size(), 141u);
  EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 8), (std::vector<int>{800, 800, 800, 800, 800, 800, 800, 799}));
  EXPECT_EQ(std::vector<int>(out.end() - 3, out.end()), (std::vector<int>{3, 1, 0}));
  EXPECT_TRUE(std::is_sorted(out.rbegin(), out.rend()));

  // Back on the menu screen.
  EXPECT_EQ(device::pc.vga.crtc.start_address(), 0);
  EXPECT_EQ(device::pc.vga.crtc.preset_row_scan(), 0);
  EXPECT_EQ(roster::ScrollPosition, 800);
}

TEST_F(RosterViewer, EverySettingIsShownForOneWholeFrame) {
  // What the display shows each frame: the start address latched at the start of the
  // retrace and the row scan at its end. A row scan written too early or too late would
  // pair it with the wrong start address and make the picture jump by a text row.
  std::vector<int> shown;
  for (int64_t frame = 0; frame < 300; ++frame)
    host.At(frame, [&] {
      const device::Vga& vga = device::pc.vga;
      shown.push_back(vga.latched_start_address / 80 * 16 + vga.latched_preset_row_scan);
    });
  host.Press(150, kEsc);
  roster::RunRosterViewer();
  ASSERT_GE(crtc.positions.size(), shown.size());
  EXPECT_EQ(shown, std::vector<int>(crtc.positions.begin(), crtc.positions.begin() + static_cast<long>(shown.size())));
}

TEST_F(RosterViewer, FromTheEndBothGlidesTake281Settings) {
  roster::ScrollPosition = kLastPosition;
  host.Press(300, kEsc);
  const Visit visit = RunVisit();
  ASSERT_EQ(visit.glide_in.size(), 281u);
  EXPECT_EQ(visit.glide_in.back(), kLastPosition);
  ASSERT_EQ(visit.glide_out.size(), 281u);
  EXPECT_EQ(visit.glide_out.back(), 0);
  for (int p : visit.scroll) EXPECT_EQ(p, kLastPosition);
}

TEST_F(RosterViewer, DrawsTheRosterBelowTheScreenAndTouchesNothingElse) {
  device::VideoRam& memory = device::VideoMemory();
  for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 13 + 5);
  const device::VideoRam before = memory;
  host.Press(150, kEsc);
  roster::RunRosterViewer();

  for (size_t i = 0; i < memory.size(); ++i) {
    if (i >= 4000 && i < 27200) continue;
    ASSERT_EQ(memory[i], before[i]) << "byte " << i;
  }
  for (size_t i = 4000; i < 8000; ++i) ASSERT_EQ(memory[i], 0) << "byte " << i;
  for (int entry = 1; entry <= 120; ++entry) {
    std::string text(roster::RosterEntry(entry).view());
    text.resize(80, ' ');
    for (int column = 0; column < 80; ++column) {
      const size_t offset = static_cast<size_t>(8000 + (entry - 1) * 160 + column * 2);
      ASSERT_EQ(memory[offset], static_cast<uint8_t>(text[static_cast<size_t>(column)]))
          << "entry " << entry << " column " << column + 1;
      const uint8_t attribute = memory[offset + 1];
      ASSERT_TRUE(attribute == 0 || attribute == 7 || attribute == 8 || attribute == 15) << "entry " << entry;
    }
  }
  // Entry 120 is an empty row in attribute 0 at the end of the drawn range.
  EXPECT_EQ(memory[27199], 0);
  EXPECT_EQ(memory[27198], ' ');
}

TEST_F(RosterViewer, OwnsTheKeyboardOnlyWhileItRuns) {
  const device::InterruptHandler bios_handler = device::GetVector(0x09);
  device::InterruptHandler during = nullptr;
  uint8_t delay_during = 0xFF, rate_during = 0xFF;
  host.At(100, [&] {
    during = device::GetVector(0x09);
    delay_during = device::pc.keyboard.delay_code;
    rate_during = device::pc.keyboard.rate_code;
  });
  // Letters, arrows, a grey key and Enter, all during the visit: none reaches the BIOS.
  host.Press(60, device::scan::kA);              // A during the glide in
  host.Press(160, device::scan::kB);             // B while scrolling
  host.Press(170, kDown, true);      // grey Down
  host.At(180, [] { device::KeyDown(device::scan::kLeftShift, false); });  // Shift, released during the glide out
  host.Press(190, kEnter);
  host.At(200, [] { device::KeyUp(device::scan::kLeftShift, false); });
  roster::RunRosterViewer();

  EXPECT_NE(during, bios_handler);
  EXPECT_NE(during, nullptr);
  EXPECT_EQ(delay_during, 0);
  EXPECT_EQ(rate_during, 0);
  EXPECT_EQ(device::GetVector(0x09), bios_handler);
  EXPECT_EQ(device::pc.keyboard.delay_code, 1);
  EXPECT_EQ(device::pc.keyboard.rate_code, 12);
  EXPECT_EQ(device::bios::KeysWaiting(), 0);
}

TEST_F(RosterViewer, TapsFromRest) {
  // At rest on 800: a PgDn tap moves one scan line (speed 3, 6, 9, then coasting 4, -1, 4 ...);
  // taps of Up and Down afterwards leave the list where it is.
  host.Press(150, kPgDn);
  host.Press(200, kDown);
  host.Press(250, kUp);
  host.Press(300, kDown);
  host.Press(350, kEsc);
  const Visit visit = RunVisit();
  const std::vector<int>& scroll = visit.scroll;
  ASSERT_GT(scroll.size(), 150u);
  const auto first_move = std::find(scroll.begin(), scroll.end(), 801);
  ASSERT_NE(first_move, scroll.end());
  EXPECT_TRUE(std::all_of(scroll.begin(), first_move, [](int p) { return p == 800; }));
  EXPECT_TRUE(std::all_of(first_move, scroll.end(), [](int p) { return p == 801; }));
  EXPECT_EQ(roster::ScrollPosition, 801);
}

TEST_F(RosterViewer, DownHeldReachesSixScanLinesAFrameAndStopsAtTheEnd) {
  Hold(150, 600, kDown);
  Hold(620, 1100, kUp);
  host.Press(1200, kEsc);
  const Visit visit = RunVisit();
  const std::vector<int>& scroll = visit.scroll;
  ASSERT_GT(scroll.size(), 900u);
  for (int p : scroll) ASSERT_TRUE(p >= 800 && p <= kLastPosition) << p;

  // Once the repeats have begun the speed grows by one a frame, so each step of 1 to 5
  // scan lines a frame lasts exactly eight frames; at 48 it stays, 6 a frame, until the end.
  std::vector<int> steps;
  for (size_t i = 1; i < scroll.size() && scroll[i] < kLastPosition; ++i) steps.push_back(scroll[i] - scroll[i - 1]);
  std::vector<int> runs;  // (step, length) pairs of the moving part
  for (size_t i = 0; i < steps.size();) {
    size_t j = i;
    while (j < steps.size() && steps[j] == steps[i]) ++j;
    if (steps[i] != 0) {
      runs.push_back(steps[i]);
      runs.push_back(static_cast<int>(j - i));
    }
    i = j;
  }
  ASSERT_EQ(runs.size(), 12u);
  EXPECT_EQ(std::vector<int>(runs.begin(), runs.end() - 1),
            (std::vector<int>{1, 8, 2, 8, 3, 8, 4, 8, 5, 8, 6}));
  EXPECT_GT(runs.back(), 150);  // (2304 - 920) / 6 frames at six a frame
  EXPECT_EQ(*std::max_element(scroll.begin(), scroll.end()), kLastPosition);
  // Up held brings it back to the top, where it stops.
  EXPECT_EQ(scroll.back(), 800);
}

TEST_F(RosterViewer, DownReleasedMidListCoastsToAStop) {
  // Released at full speed (48) the list coasts down by 5 a frame: 43, 38, ... 8, 3, so its
  // steps are 5, 4, 4, 3, 2, 2, 1, 1; from 3 it swings between 3 and -2 and stands still.
  Hold(150, 300, kDown);
  host.Press(450, kEsc);
  const Visit visit = RunVisit();
  const std::vector<int>& scroll = visit.scroll;
  ASSERT_GT(scroll.size(), 300u);
  EXPECT_LT(scroll.back(), kLastPosition);
  std::vector<int> steps;
  for (size_t i = 1; i < scroll.size(); ++i) steps.push_back(scroll[i] - scroll[i - 1]);
  const auto last_six = std::find(steps.rbegin(), steps.rend(), 6).base();
  ASSERT_NE(last_six, steps.begin());
  EXPECT_EQ(std::vector<int>(last_six, last_six + 8), (std::vector<int>{5, 4, 4, 3, 2, 2, 1, 1}));
  EXPECT_TRUE(std::all_of(last_six + 8, steps.end(), [](int step) { return step == 0; }));
}

TEST_F(RosterViewer, PageKeysHeldForMinutesSaturateTheSpeed) {
  // Held long enough for 3 a frame to pass 32767: a wrapping speed would turn negative
  // and throw the list to the top while PgDn is still down.
  Hold(150, 12150, kPgDn);
  Hold(12200, 37000, kPgUp);
  host.Press(37100, kEsc);
  const Visit visit = RunVisit();
  const std::vector<int>& scroll = visit.scroll;
  ASSERT_GT(scroll.size(), 36000u);
  const auto at_end = std::find(scroll.begin(), scroll.end(), kLastPosition);
  ASSERT_NE(at_end, scroll.end());
  // From reaching the end until PgUp is pressed (and its speed has come down from the
  // top), the list stays at the end; then PgUp takes it to the top, where it stays.
  const auto back_up = std::find(at_end, scroll.end(), 800);
  ASSERT_NE(back_up, scroll.end());
  EXPECT_GT(back_up - scroll.begin(), 12000 + 1000);
  EXPECT_TRUE(std::all_of(at_end, back_up, [](int p) { return p > 800; }));
  EXPECT_TRUE(std::all_of(at_end, at_end + 11900, [](int p) { return p == kLastPosition; }));
  EXPECT_TRUE(std::all_of(back_up, scroll.end(), [](int p) { return p == 800; }));
}

TEST_F(RosterViewer, EnterDuringTheGlideIn) {
  struct Case {
    const char* name;
    int64_t down, up;
    bool closes_at_once;
  };
  const Case cases[] = {
      {"pressed and released during the glide: lost", 60, 62, false},
      {"held until the glide ends: closes after one frame", 100, 400, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    roster::BuildRoster();
    host.frames_seen = 0;
    Hold(c.down, c.up, kEnter);
    host.Press(300, kEsc);
    const Visit visit = RunVisit();
    EXPECT_EQ(visit.glide_in.size(), 141u);
    EXPECT_EQ(visit.glide_out.size(), 141u);
    if (c.closes_at_once) {
      EXPECT_EQ(visit.scroll.size(), 1u);
    } else {
      EXPECT_GT(visit.scroll.size(), 150u);
    }
    device::ReleaseAllKeys();
  }
}

TEST_F(RosterViewer, SecondVisitGlidesStraightToWhereTheListWasLeft) {
  Hold(150, 200, kPgDn);
  host.Press(400, kEsc);
  RunVisit();
  const int left_at = roster::ScrollPosition;
  ASSERT_GT(left_at, 900);
  ASSERT_LT(left_at, kLastPosition);

  host.Press(host.frames_seen + 500, kEsc);
  const Visit second = RunVisit();
  ASSERT_FALSE(second.glide_in.empty());
  ASSERT_FALSE(second.glide_out.empty());
  EXPECT_EQ(second.glide_in.back(), left_at);
  EXPECT_TRUE(std::is_sorted(second.glide_in.begin(), second.glide_in.end()));
  EXPECT_EQ(second.glide_in.front(), 0);
  for (int p : second.scroll) EXPECT_EQ(p, left_at);
  EXPECT_EQ(second.glide_out.back(), 0);
}

}  // namespace
