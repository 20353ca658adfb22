// The bouncing banner: one frame a column, the turns, what ends it, and the deleted row.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "device/bios.h"
#include "device/console.h"
#include "device/display.h"
#include "device/machine.h"
#include "device/scan_codes.h"
#include "effects/banner.h"
#include "tests/effects/port_trace.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace scan = device::scan;

using effects_test::PortTrace;
using testing_support::ScreenAttribute;
using testing_support::ScreenText;

const auto kBanner = device::MakeShortString<20>(" BANNER TEST ABCDEF ");

// What the banner showed each frame, taken when it reads port 60h (after the frame's
// retrace wait, before the next drawing).
struct Frame {
  std::string row;        // the banner's screen row, 80 characters
  uint8_t port = 0;       // the byte read
  uint8_t attribute = 0;  // of the first cell that differs from a blank
  int64_t frame = 0;      // frames completed at the read
};

// Runs at each of the banner's port reads, with the number of reads so far.
using OnRead = std::function<void(size_t reads)>;

device::InterruptHandler bios_keyboard_handler = nullptr;
bool in_keyboard_interrupt = false;

class BannerTest : public testing_support::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    device::SetWindow(1, 1, 80, 25);
    device::TextAttribute = 0x07;
    device::ClearWindow();
  }

  // Runs the banner on screen row screen_row (0-based), recording each frame.
  template <size_t N>
  std::vector<Frame> Run(uint8_t row, uint8_t colour, const device::ShortString<N>& text, int screen_row,
                         OnRead on_read = nullptr) {
    std::vector<Frame> frames;
    // The BIOS keyboard handler reads the port too, when a byte arrives: leave its reads out.
    bios_keyboard_handler = device::GetVector(0x09);
    device::SetVector(0x09, [] {
      in_keyboard_interrupt = true;
      bios_keyboard_handler();
      in_keyboard_interrupt = false;
    });
    PortTrace trace([&](const device::PortAccess& a) {
      if (a.write || a.port != 0x60 || in_keyboard_interrupt) return;
      Frame f{ScreenText(screen_row, 0, 80), a.value, 0, a.frame};
      const size_t first = f.row.find_first_not_of(' ');
      if (first != std::string::npos) f.attribute = ScreenAttribute(screen_row, static_cast<int>(first));
      frames.push_back(f);
      if (on_read) on_read(frames.size());
    });
    effects::BounceBanner(row, colour, text);
    device::SetVector(0x09, bios_keyboard_handler);
    return frames;
  }

  // Presses and releases a key, so the port holds a release code.
  void LeaveReleaseInPort() {
    device::KeyDown(scan::kSpace, false);
    device::AdvanceBy(device::TicksFromMilliseconds(20));
    device::KeyUp(scan::kSpace, false);
    device::AdvanceBy(device::TicksFromMilliseconds(20));
    ASSERT_EQ(device::ReadKeyboardPort(), 0xB9);
  }

  // Holds a key down (its make code is the last byte the keyboard sent).
  void HoldKeyDown(uint8_t scan) {
    device::KeyDown(scan, false);
    device::AdvanceBy(device::TicksFromMilliseconds(20));
    ASSERT_EQ(device::ReadKeyboardPort(), scan);
  }
};

// The drawing column (1-based) of the text in a row, found by its inner characters.
int DrawnColumn(const std::string& row) {
  const size_t at = row.find("BANNER TEST ABCDEF");
  return at == std::string::npos ? -1 : static_cast<int>(at);  // the leading blank is one column left
}

TEST_F(BannerTest, BouncesBetweenColumnOneAndTheLimitOneColumnAFrameUntilAKeyGoesDown) {
  LeaveReleaseInPort();
  constexpr size_t kReadsBeforeKey = 300;  // past two whole cycles of 116 frames
  device::Ticks key_down_time = -1;
  const auto frames = Run(1, 0x08, kBanner, 0, [&](size_t reads) {
    if (reads != kReadsBeforeKey) return;
    key_down_time = device::Now();
    device::KeyDown(scan::kA, false);
  });

  // 3, 4, ..., 59, 58, ..., 1, 2, ...: each turning column is drawn in one frame only.
  std::vector<int> expected;
  for (int column = 3, step = 1; expected.size() < frames.size(); column += step) {
    expected.push_back(column);
    if (column == 59) step = -1;
    if (column == 1) step = 1;
  }
  std::vector<int> columns;
  for (const Frame& f : frames) columns.push_back(DrawnColumn(f.row));
  EXPECT_EQ(columns, expected);
  // One drawing a frame, and it ends at the first frame after the key went down.
  ASSERT_EQ(frames.size(), kReadsBeforeKey + 1);
  for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i].frame, frames[0].frame + static_cast<int64_t>(i));
  EXPECT_EQ(frames.back().port, 0x1E);
  EXPECT_LE(device::Now() - key_down_time, device::kDotsPerFrame);
  // The blank ends leave no trail: each frame shows the text once and blanks elsewhere.
  for (const Frame& f : frames) {
    const int column = DrawnColumn(f.row);
    ASSERT_EQ(f.row, std::string(static_cast<size_t>(column), ' ') + "BANNER TEST ABCDEF" +
                         std::string(static_cast<size_t>(62 - column), ' '));
    ASSERT_EQ(f.attribute, 0x08);
  }
}

TEST_F(BannerTest, AKeyAlreadyDownEndsItAfterOneFrame) {
  HoldKeyDown(scan::kEnter);
  ASSERT_EQ(device::bios::KeysWaiting(), 1);
  // The colour is a whole attribute byte: blink and background are drawn as given.
  const auto frames = Run(1, 0x9E, kBanner, 0);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(DrawnColumn(frames[0].row), 3);
  EXPECT_EQ(frames[0].attribute, 0x9E);
  EXPECT_EQ(device::bios::KeysWaiting(), 0);  // drained in that frame
  EXPECT_EQ(ScreenText(0, 0, 80), std::string(80, ' '));
}

TEST_F(BannerTest, EveryKeyDownCodeEndsItModifiersIncluded) {
  struct Case {
    const char* name;
    uint8_t scan;
    bool extended;
  };
  const Case cases[] = {{"left shift", scan::kLeftShift, false},
                        {"ctrl", scan::kCtrl, false},
                        {"alt", scan::kAlt, false},
                        {"a", scan::kA, false},
                        {"right", scan::kRight, true},
                        {"right ctrl", scan::kCtrl, true},
                        {"esc", scan::kEsc, false}};
  for (const Case& c : cases) {
    SetUp();
    LeaveReleaseInPort();
    const auto frames = Run(1, 0x08, kBanner, 0, [&](size_t reads) {
      if (reads == 10) device::KeyDown(c.scan, c.extended);
    });
    EXPECT_EQ(frames.size(), 11u) << c.name;
    EXPECT_EQ(frames.back().port, c.scan) << c.name;
    TearDown();
  }
}

TEST_F(BannerTest, APrefixByteAloneDoesNotEndIt) {
  LeaveReleaseInPort();
  // The keyboard sends E0h, then the make code a millisecond later: let the retrace that
  // ends the banner's first frame fall between the two.
  device::WaitVerticalRetrace();
  device::AdvanceTo(device::RetraceStartTime(device::FrameCount() + 1) - device::TicksFromMicroseconds(500));
  device::KeyDown(scan::kUp, true);
  device::AdvanceBy(device::TicksFromMicroseconds(100));
  ASSERT_EQ(device::ReadKeyboardPort(), 0xE0);
  const auto frames = Run(1, 0x08, kBanner, 0);
  ASSERT_EQ(frames.size(), 2u) << int{frames[0].port} << " " << int{frames[1].port};
  EXPECT_EQ(frames[0].port, 0xE0);
  EXPECT_EQ(frames[1].port, 0x48);
}

TEST_F(BannerTest, TheDrawingIsNeverErased) {
  LeaveReleaseInPort();
  const auto frames = Run(5, 0x08, device::MakeShortString<2>("<>"), 4, [](size_t reads) {
    if (reads == 1) device::KeyDown(scan::kA, false);
  });
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].row.substr(0, 6), "  <>  ");
  EXPECT_EQ(frames[1].row.substr(0, 6), "  <<> ");
}

TEST_F(BannerTest, TheRowIsDeletedInsideTheWindowAndTheBottomRowBlankInTheColour) {
  struct Case {
    uint8_t top, bottom;  // window rows, 1-based
    uint8_t row, colour;
  };
  for (const Case& c : {Case{1, 25, 1, 0x08}, Case{5, 20, 2, 0x1E}, Case{1, 25, 25, 0x4F}}) {
    SetUp();
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col) {
        device::VideoMemory()[static_cast<size_t>((r * 80 + col) * 2)] = static_cast<uint8_t>('a' + r);
        device::VideoMemory()[static_cast<size_t>((r * 80 + col) * 2 + 1)] = static_cast<uint8_t>(r);
      }
    device::SetWindow(1, c.top, 80, c.bottom);
    HoldKeyDown(scan::kLeftShift);
    Run(c.row, c.colour, kBanner, c.top - 1 + c.row - 1);
    const int banner_row = c.top - 1 + c.row - 1, bottom = c.bottom - 1;
    for (int r = 0; r < 25; ++r) {
      int from = r;
      if (r >= banner_row && r < bottom) from = r + 1;
      const std::string label = "window " + std::to_string(c.top) + "-" + std::to_string(c.bottom) + " row " +
                                std::to_string(r);
      if (r == bottom) {
        EXPECT_EQ(ScreenText(r, 0, 80), std::string(80, ' ')) << label;
        for (int col = 0; col < 80; ++col) ASSERT_EQ(ScreenAttribute(r, col), c.colour) << label;
      } else {
        EXPECT_EQ(ScreenText(r, 0, 80), std::string(80, static_cast<char>('a' + from))) << label;
        EXPECT_EQ(ScreenAttribute(r, 0), from) << label;
      }
    }
    EXPECT_EQ(device::TextAttribute, c.colour);
    EXPECT_EQ(device::CursorColumn(), 1);
    EXPECT_EQ(device::CursorRow(), c.row);
    TearDown();
  }
}

}  // namespace
