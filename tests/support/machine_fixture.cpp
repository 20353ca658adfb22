#include "tests/support/machine_fixture.h"

#include "device/console.h"
#include "device/dos.h"
#include "device/runtime.h"
#include "device/scan_codes.h"
#include "host/core/key_script.h"

namespace testing_support {

namespace {
std::string* captured_output = nullptr;
}

void ScriptedHost::OnFrame(int64_t) {
  const int64_t frame = frames_seen++;
  for (auto& [when, action] : actions_)
    if (when == frame && action) {
      auto run = std::move(action);
      action = nullptr;
      run();
    }
  if (frames_seen >= max_frames) device::Halt(124);
}

void ScriptedHost::At(int64_t frame, std::function<void()> action) {
  actions_.emplace_back(frame, std::move(action));
}

void ScriptedHost::Press(int64_t frame, uint8_t scan, bool extended, int16_t layout_character) {
  At(frame, [=] { device::KeyDown(scan, extended, layout_character); });
  At(frame + 2, [=] { device::KeyUp(scan, extended); });
}

void MachineTest::SetUp() {
  device::AttachHost(&host);
  device::PowerOn();
  device::InitConsole();
  device::SetHaltHandler([](int code) { throw Halted{code}; });
  captured_output = &standard_output;
  device::SetStandardOutput([](const char* text) { *captured_output += text; });
}

void MachineTest::TearDown() {
  device::SetHaltHandler(nullptr);
  device::SetStandardOutput(nullptr);
  device::AttachHost(nullptr);
  device::dos::CloseAll();
  while (device::ReadIOResult() != 0) {
  }
  captured_output = nullptr;
}

std::string ScreenText(int row, int column, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(device::pc.vga.memory[static_cast<size_t>((row * 80 + column + i) * 2)]);
  return text;
}

uint8_t ScreenAttribute(int row, int column) {
  return device::pc.vga.memory[static_cast<size_t>((row * 80 + column) * 2 + 1)];
}

void TypeKeys(ScriptedHost& host, int64_t first_frame, const std::string& ascii) {
  int64_t frame = first_frame;
  for (char c : ascii) {
    host::KeyStroke key;
    if (c == '\r') key.scan = device::scan::kEnter;
    else if (!host::KeyForCharacter(static_cast<unsigned char>(c), key)) continue;
    if (key.shift) host.At(frame, [] { device::KeyDown(device::scan::kLeftShift, false); });
    host.Press(frame, key.scan, key.extended);
    if (key.shift) host.At(frame + 2, [] { device::KeyUp(device::scan::kLeftShift, false); });
    frame += 4;
  }
}

}  // namespace testing_support
