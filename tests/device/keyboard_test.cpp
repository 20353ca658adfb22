/*
 * Sends timed key events through the simulated keyboard and checks what its port, the interrupt
 * handlers and the BIOS buffer make of them. Events are scheduled for absolute frames, and nothing
 * happens until RunFrames moves the clock past them. DrainBuffer then takes out the key words that
 * have collected. Tests with several cases share one clock, so each case must start at a later
 * frame than the one before and leave the buffer empty.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/bios.h"
#include "device/bios_data.h"
#include "device/display.h"
#include "device/machine.h"
#include "device/scan_codes.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace scan = device::scan;

using testing_support::MachineTest;

class KeyboardTest : public MachineTest {};

// PeekKey is asked before each read, so the loop ends on an empty buffer without waiting for a
// key.
std::vector<uint16_t> DrainBuffer() {
  std::vector<uint16_t> keys;
  while (device::bios::PeekKey()) keys.push_back(device::bios::ReadKey());
  return keys;
}

// Each wait ends at the start of the next retrace, so the clock moves on by one frame a turn.
void RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) device::WaitVerticalRetrace();
}

TEST_F(KeyboardTest, BiosTranslatesMakeCodesToKeyWords) {
  struct Case {
    std::vector<std::pair<uint8_t, bool>> down;  // keys pressed in order, then all released
    // The character that the caller's layout gives the last key, or -1 if there is none and the
    // scan code decides.
    int16_t layout_character;
    // Scan code in the high byte, character in the low one: 1E61h is key 1Eh with "a". Keys
    // without a character have 0 there, as Alt+X does in 2D00h.
    uint16_t expected;
  };
  const Case cases[] = {
      {{{scan::kA, false}}, -1, 0x1E61},                 // a
      {{{scan::kLeftShift, false}, {scan::kA, false}}, -1, 0x1E41},  // Shift+A
      {{{scan::kCtrl, false}, {scan::kD, false}}, -1, 0x2004},  // Ctrl+D
      {{{scan::kAlt, false}, {scan::kX, false}}, -1, 0x2D00},  // Alt+X
      {{{scan::kUp, true}}, -1, 0x4800},                  // grey Up
      {{{scan::kUp, false}}, -1, 0x4800},                 // keypad Up, NumLock off
      {{{scan::kEnter, false}}, -1, 0x1C0D},                 // Enter
      {{{scan::kEnter, true}}, -1, 0x1C0D},                  // grey Enter
      {{{scan::kF1, false}}, -1, 0x3B00},                 // F1
      {{{scan::kInternational, false}}, 0x82, 0x5682},               // the layout's é
      {{{scan::kLeftShift, false}, {scan::kP, false}}, -1, 0x1950},  // Shift+P: "P", 50h like Down
      {{{scan::kAlt, true}, {scan::kQ, false}}, '@', 0x1040},  // AltGr+Q of a German layout: "@"
      {{{scan::kCtrl, false}, {scan::kAlt, false}, {scan::kDigit7, false}}, '{', 0x087B},  // Ctrl+Alt+7 there: "{"
  };
  int64_t frame = 1;
  for (const Case& c : cases) {
    host.At(frame, [c] {
      // The layout character goes with the last key alone. The modifiers before it are sent with
      // -1.
      for (auto [scan, extended] : c.down)
        device::KeyDown(scan, extended, scan == c.down.back().first ? c.layout_character : int16_t{-1});
    });
    host.At(frame + 1, [c] {
      for (auto it = c.down.rbegin(); it != c.down.rend(); ++it) device::KeyUp(it->first, it->second);
    });
    // Counted from the current frame, so it ends at frame + 3 no matter where the previous case
    // stopped, after both the press and the release.
    RunFrames(static_cast<int>(frame + 3 - device::FrameCount()));
    // Exactly one word: the modifiers and the releases must not add any of their own.
    EXPECT_EQ(DrainBuffer(), std::vector<uint16_t>{c.expected}) << std::hex << c.expected;
    frame += 4;
  }
}

TEST_F(KeyboardTest, PortShowsPrefixAndReleaseBytes) {
  std::vector<uint8_t> seen;
  // The handler captures nothing, so it reaches the local list and the previous handler through
  // statics.
  static std::vector<uint8_t>* bytes = nullptr;
  bytes = &seen;
  static device::InterruptHandler bios_handler = device::GetVector(0x09);
  device::SetVector(0x09, [] {
    bytes->push_back(device::ReadKeyboardPort());
    // The previous handler is called on, so the BIOS still gets its turn with each byte.
    bios_handler();
  });
  host.At(1, [] { device::KeyDown(scan::kDown, true); });
  host.At(2, [] { device::KeyUp(scan::kDown, true); });
  RunFrames(4);
  // The extended key sends its prefix as a byte of its own, with its own interrupt. The release is
  // the make code plus 80h: 50h becomes D0h.
  EXPECT_EQ(seen, (std::vector<uint8_t>{0xE0, 0x50, 0xE0, 0xD0}));
  EXPECT_EQ(device::ReadKeyboardPort(), 0xD0);  // the port keeps the last byte
}

TEST_F(KeyboardTest, TypematicRepeatsAtTheDelayAndRateSet) {
  struct Case {
    uint8_t delay_code, rate_code;
    int hold_frames;
    int expected_keys;
  };
  // 70.09 frames a second. Power-on 500 ms and 10.9 a second; 250 ms and 30; 500 ms and 10.
  const Case cases[] = {
      {1, 0x0B, 70, 1 + 6},   // 1 s held: the make, then repeats at 0.5, 0.59, ... 0.95 s
      {0, 0x00, 70, 1 + 23},  // repeats from 0.25 s every 33.4 ms
      {1, 0x0C, 70, 1 + 5},   // from 0.5 s every 100 ms
      {1, 0x0B, 20, 1},       // released before the delay
  };
  int64_t frame = 1;
  for (const Case& c : cases) {
    device::SetTypematic(c.delay_code, c.rate_code);
    host.At(frame, [] { device::KeyDown(scan::kS, false); });
    host.At(frame + c.hold_frames, [] { device::KeyUp(scan::kS, false); });
    int keys = 0;
    // Runs two frames past the release, so a repeat that wrongly went on after it would be
    // counted.
    for (int64_t f = device::FrameCount(); f < frame + c.hold_frames + 2; ++f) {
      RunFrames(1);
      keys += static_cast<int>(DrainBuffer().size());  // keep the 15-key buffer from filling
    }
    EXPECT_EQ(keys, c.expected_keys) << int(c.delay_code) << "/" << int(c.rate_code);
    frame += c.hold_frames + 4;
  }
}

TEST_F(KeyboardTest, BufferHoldsFifteenKeysAndBeepsWhenFull) {
  // The presses are 3 frames apart, the last at frame 49, so all 17 are over within the 60 frames
  // run below.
  for (int i = 0; i < 17; ++i) host.Press(1 + 3 * i, scan::kA);
  RunFrames(60);
  EXPECT_EQ(device::bios::KeysWaiting(), 15);
  // One beep for each of the two keys that found no room. They are dropped, and the 15 already
  // there stay.
  EXPECT_EQ(host.beeps, 2);
  EXPECT_EQ(DrainBuffer().size(), 15u);
}

TEST_F(KeyboardTest, CtrlBreakEmptiesTheBufferStoresZeroAndCallsVector1B) {
  static int breaks = 0;
  // Set again here because a static keeps its count if the test is repeated in one process.
  breaks = 0;
  device::SetVector(0x1B, [] { ++breaks; });
  host.Press(1, scan::kA);
  host.Press(4, scan::kB);
  // By now A and B are waiting in the buffer, unread, so there is something for the break to throw
  // away.
  host.At(8, [] {
    device::KeyDown(scan::kCtrl, false);
    device::KeyDown(scan::kBreak, true);
  });
  RunFrames(12);
  EXPECT_EQ(breaks, 1);
  EXPECT_EQ(device::BiosByte(device::bda::kBreakFlag) & 0x80, 0x80);
  // One zero word is left in place of A and B, so a program waiting for a key still wakes up.
  EXPECT_EQ(DrainBuffer(), std::vector<uint16_t>{0x0000});
}

}  // namespace
