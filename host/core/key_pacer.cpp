#include "host/core/key_pacer.h"

#include "device/bios.h"
#include "device/cp437.h"
#include "device/keyboard.h"
#include "device/machine.h"
#include "device/scan_codes.h"
#include "host/core/real_time.h"

namespace host {

namespace {

namespace scan = device::scan;

// A key that stays in the BIOS buffer this long is not read by anyone (a handler of the
// program's own has the keyboard): the next key goes all the same.
constexpr int64_t kPatienceFrames = 350;

size_t KeyIndex(const KeyStroke& key) { return (key.scan & 0x7Fu) + (key.extended ? 128u : 0u); }

bool IsModifier(const KeyStroke& key) {
  switch (key.scan) {
    case scan::kLeftShift: case scan::kRightShift: return !key.extended;
    case scan::kCtrl: case scan::kAlt: return true;
    case scan::kCapsLock: case scan::kNumLock: return !key.extended;
    default: return false;
  }
}

bool IsBreak(const KeyStroke& key) { return key.scan == scan::kBreak && key.extended; }

KeyStroke Plain(uint8_t scan) {
  KeyStroke key;
  key.scan = scan;
  return key;
}

}  // namespace

void KeyPacer::Add(const KeyStroke& key, bool down) {
  KeyStroke plain = key;
  plain.shift = plain.ctrl = false;
  if (down && !IsModifier(plain)) ++waiting_keys_;
  if (down) ++downs_waiting_[KeyIndex(plain)];
  waiting_.push_back({plain, down});
}

void KeyPacer::Press(const KeyStroke& key) {
  if (IsBreak(key) && key.ctrl) {
    PressCtrlBreak();
    return;
  }
  if (Full()) return;
  if (key.ctrl) Add(Plain(scan::kCtrl), true);
  if (key.shift) Add(Plain(scan::kLeftShift), true);
  Add(key, true);
  Add(key, false);
  if (key.shift) Add(Plain(scan::kLeftShift), false);
  if (key.ctrl) Add(Plain(scan::kCtrl), false);
}

void KeyPacer::PressText(const std::string& utf8) {
  for (size_t pos = 0; pos < utf8.size();) {
    const int cp437 = device::UnicodeToCp437(device::DecodeUtf8(utf8, pos));
    KeyStroke stroke;
    if (cp437 < 0 || !KeyForCharacter(device::Cp437ToUnicode(static_cast<uint8_t>(cp437)), stroke)) continue;
    stroke.shift = false;  // the layout's character is typed as it is
    stroke.layout_character = static_cast<int16_t>(cp437);
    Press(stroke);
  }
}

void KeyPacer::Down(const KeyStroke& key) {
  if (IsBreak(key)) {
    PressCtrlBreak();
    return;
  }
  if (Full()) return;
  Add(key, true);
}

// A key that is down, or will be, is let go always; past the bound, a release of a key whose
// press was dropped would do nothing.
void KeyPacer::Up(const KeyStroke& key) {
  const size_t index = KeyIndex(key);
  if (waiting_.size() < kMaxWaitingEvents || down_since_[index] != kUp || downs_waiting_[index] > 0) Add(key, false);
}

void KeyPacer::PressCtrlBreak() {
  waiting_.clear();
  waiting_keys_ = 0;
  downs_waiting_.fill(0);
  for (size_t index = 0; index < down_since_.size(); ++index) {
    if (down_since_[index] == kUp) continue;
    down_since_[index] = kUp;
    device::KeyUp(static_cast<uint8_t>(index & 0x7F), index >= 128);
  }
  host::PressCtrlBreak();
  last_start_ = device::FrameCount();
}

void KeyPacer::Hand(const Event& event, int64_t frame) {
  const KeyStroke& key = event.key;
  if (event.down) {
    device::KeyDown(key.scan, key.extended, key.layout_character);
    down_since_[KeyIndex(key)] = frame;
  } else {
    device::KeyUp(key.scan, key.extended);
    down_since_[KeyIndex(key)] = kUp;
  }
}

void KeyPacer::Run(int64_t frame) {
  while (!waiting_.empty()) {
    const Event& event = waiting_.front();
    if (!IsModifier(event.key)) {
      if (event.down) {
        if (frame < last_start_ + kKeyFrames) return;
        const int in_buffer = device::bios::KeysWaiting();
        if (in_buffer > bios_keys_before_ && frame < last_start_ + kPatienceFrames) return;
        bios_keys_before_ = in_buffer;
        last_start_ = frame;
      } else {
        const int64_t since = down_since_[KeyIndex(event.key)];
        if (since != kUp && frame < since + kKeyFrames) return;
      }
    }
    if (event.down && !IsModifier(event.key)) --waiting_keys_;
    if (event.down) --downs_waiting_[KeyIndex(event.key)];
    Hand(event, frame);
    waiting_.pop_front();
  }
}

}  // namespace host
