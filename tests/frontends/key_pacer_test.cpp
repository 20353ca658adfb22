// A burst of keys handed to the emulated keyboard by the pacer reaches each kind of reader
// whole and in order: a loop that keeps only the last key of a frame (the menu), one that
// reads nothing for a while (a transition), and one with its own keyboard handler that
// keeps the last make code (the roster viewer).
#include "host/core/key_pacer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/bios.h"
#include "device/display.h"
#include "device/keyboard.h"
#include "device/machine.h"
#include "device/scan_codes.h"
#include "host/core/real_time.h"
#include "tests/support/machine_fixture.h"

namespace {

using host::KeyPacer;
using host::KeyStroke;

class PacedHost : public testing_support::ScriptedHost {
 public:
  void OnFrame(int64_t frame) override {
    pacer.Run(frame);
    ScriptedHost::OnFrame(frame);
  }
  KeyPacer pacer;
};

class KeyPacerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device::AttachHost(&host_);
    device::PowerOn();
  }
  void TearDown() override { device::AttachHost(nullptr); }
  PacedHost host_;
};

KeyStroke Extended(uint8_t scan) {
  KeyStroke key;
  key.scan = scan;
  key.extended = true;
  return key;
}

// 40 characters with capitals (Shift with each), then Down Down Enter.
std::vector<KeyStroke> Burst() {
  std::vector<KeyStroke> keys;
  for (char c : std::string("The Plan: forty Characters, TYPED fast!!")) {
    KeyStroke key;
    EXPECT_TRUE(host::KeyForCharacter(static_cast<char32_t>(c), key)) << c;
    keys.push_back(key);
  }
  keys.push_back(Extended(device::scan::kDown));
  keys.push_back(Extended(device::scan::kDown));
  KeyStroke enter;
  enter.scan = device::scan::kEnter;
  keys.push_back(enter);
  return keys;
}

std::vector<uint8_t> ScanCodes(const std::vector<KeyStroke>& keys) {
  std::vector<uint8_t> codes;
  for (const KeyStroke& key : keys) codes.push_back(key.scan);
  return codes;
}

// The menu's poll: once a frame, every waiting key taken, the last one kept.
std::vector<uint8_t> PollOncePerFrame(int frames, int& most_in_one_poll) {
  std::vector<uint8_t> seen;
  for (int i = 0; i < frames; ++i) {
    device::WaitRetraceEnd();
    int taken = 0;
    while (device::bios::PeekKey()) {
      seen.push_back(static_cast<uint8_t>(device::bios::ReadKey() >> 8));
      ++taken;
    }
    most_in_one_poll = std::max(most_in_one_poll, taken);
  }
  return seen;
}

TEST_F(KeyPacerTest, EveryKeyOfABurstReachesAFramePollAlone) {
  for (int busy_frames : {0, 300}) {  // read at once, or after a long transition
    device::PowerOn();
    host_.pacer = KeyPacer();
    host_.beeps = 0;
    for (const KeyStroke& key : Burst()) host_.pacer.Press(key);
    for (int i = 0; i < busy_frames; ++i) device::WaitVerticalRetrace();
    EXPECT_LE(device::bios::KeysWaiting(), 1) << busy_frames;
    int most = 0;
    const std::vector<uint8_t> seen = PollOncePerFrame(200, most);
    EXPECT_EQ(seen, ScanCodes(Burst())) << busy_frames;
    EXPECT_EQ(most, 1) << busy_frames;
    EXPECT_EQ(host_.beeps, 0) << busy_frames << ": the BIOS buffer overflowed";
    EXPECT_TRUE(host_.pacer.Idle());
  }
}

uint8_t last_make_code = 0;

TEST_F(KeyPacerTest, AHandlerThatKeepsTheLastMakeCodeSeesEveryKey) {
  // As the roster viewer's: every byte overwrites the code, a release or prefix with 0.
  device::SetVector(0x09, [] {
    const uint8_t code = device::ReadKeyboardPort();
    last_make_code = (code & device::scan::kBreakBit) != 0 ? 0 : code;
    device::AcknowledgeKeyboard();
    device::SignalEndOfInterrupt();
  });
  // The code is looked at once a frame, at the retrace's start or at its end.
  for (void (*wait)() : {device::WaitVerticalRetrace, device::WaitRetraceEnd}) {
    host_.pacer = KeyPacer();
    for (const KeyStroke& key : Burst()) host_.pacer.Press(key);
    std::vector<uint8_t> seen;
    for (int i = 0; i < 200; ++i) {
      wait();
      // Shift is no key here.
      if (last_make_code != 0 && last_make_code != device::scan::kLeftShift) seen.push_back(last_make_code);
      last_make_code = 0;
    }
    EXPECT_EQ(seen, ScanCodes(Burst()));
  }
}

TEST_F(KeyPacerTest, CtrlBreakGoesAheadOfTheKeysThatWait) {
  for (const KeyStroke& key : Burst()) host_.pacer.Press(key);
  for (int i = 0; i < 3; ++i) device::WaitVerticalRetrace();
  host_.pacer.PressCtrlBreak();
  EXPECT_TRUE(host_.pacer.Idle());
  for (int i = 0; i < 3; ++i) device::WaitVerticalRetrace();
  uint16_t key = 0xFFFF;
  ASSERT_TRUE(device::bios::PeekKey(&key));
  EXPECT_EQ(key, 0x0000);  // the BIOS's Ctrl-Break entry, alone in the buffer
  EXPECT_EQ(device::bios::KeysWaiting(), 1);
  for (uint8_t scan = 1; scan <= device::scan::kF12; ++scan) EXPECT_FALSE(device::IsKeyDown(scan, false)) << int{scan};
}

// The bound counts keys, a capital with its Shift as one: a paste of 600 capitals, Enter,
// five more and Enter keeps every key; past the bound whole keys are dropped, each one let
// go that went down.
TEST_F(KeyPacerTest, TheBoundCountsWholeKeys) {
  const auto press = [&](char c) {
    KeyStroke key;
    ASSERT_TRUE(host::KeyForCharacter(static_cast<char32_t>(c), key)) << c;
    host_.pacer.Press(key);
  };
  const std::string paste = std::string(600, 'A') + "\r" + "Zed K" + "\r";
  KeyStroke enter;
  enter.scan = device::scan::kEnter;
  for (char c : paste) {
    if (c == '\r') host_.pacer.Press(enter);
    else press(c);
  }
  EXPECT_EQ(host_.pacer.waiting_keys(), paste.size());
  for (int i = 0; i < 2000; ++i) press('B');
  EXPECT_EQ(host_.pacer.waiting_keys(), KeyPacer::kMaxWaitingKeys);
  int most = 0;
  EXPECT_EQ(PollOncePerFrame(4 * 1100, most).size(), KeyPacer::kMaxWaitingKeys);
  EXPECT_TRUE(host_.pacer.Idle());
  EXPECT_FALSE(device::IsKeyDown(device::scan::kB, false));
  EXPECT_FALSE(device::IsKeyDown(device::scan::kLeftShift, false));
}

// A front end's end request (an end signal, a call's limit) presses Ctrl-Break through the
// pacer: the keys that wait there are dropped, not typed into the program first.
TEST_F(KeyPacerTest, AnEndRequestDropsTheKeysThatWait) {
  host::EndRequest end(&host_.pacer);
  for (const KeyStroke& key : Burst()) host_.pacer.Press(key);
  device::WaitVerticalRetrace();
  end.Request(device::FrameCount());
  EXPECT_TRUE(host_.pacer.Idle());
}

}  // namespace
