// In-process test support: a fresh emulated PC with a scripted host, and halts that
// come back to the test as an exception instead of ending the process.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/machine.h"

namespace testing_support {

// Thrown by device::Halt while a MachineTest runs.
struct Halted {
  int code;
};

// A host that runs callbacks at chosen frames and records nothing else.
class ScriptedHost : public device::HostLink {
 public:
  void SyncTo(device::Ticks) override {}
  void OnFrame(int64_t frame) override;
  void OnBeep() override { ++beeps; }
  // Runs action at the given frame (counted from when the test started).
  void At(int64_t frame, std::function<void()> action);
  // Presses a key (down, then up two frames later) at a frame.
  void Press(int64_t frame, uint8_t scan, bool extended = false, int16_t layout_character = -1);
  int beeps = 0;
  int64_t frames_seen = 0;
  int64_t max_frames = 1'000'000;  // a runaway test halts with 124

 private:
  std::vector<std::pair<int64_t, std::function<void()>>> actions_;
};

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScriptedHost host;
  std::string standard_output;  // what the program wrote to DOS standard output
};

// Text of row (0-based) columns [column, column + length) of video memory page 0.
std::string ScreenText(int row, int column, int length);
uint8_t ScreenAttribute(int row, int column);
void TypeKeys(ScriptedHost& host, int64_t first_frame, const std::string& ascii);

}  // namespace testing_support
