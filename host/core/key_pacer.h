// Keys that come faster than a person types (a paste, a packet of keys over a slow link,
// a burst of window events) go to the emulated keyboard at a pace the program takes
// them, in order and none lost. A key starts at most every kKeyFrames frames and is held
// at least kKeyFrames, so every loop that looks once a frame (the menu keeps only the
// last key of a frame, the roster viewer the last make code) sees each key; and a key
// waits here while the one before it is still in the BIOS buffer (the program is busy,
// in a transition), so the buffer never overflows. Keys that come one by one go at the
// next frame. Modifier keys of their own go at once, in their place in the order.
//
// Use: the front end calls Press (a key the terminal reports with no release), Down and
// Up (real presses and releases), and Run at each frame (HostLink::OnFrame).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "host/core/key_script.h"

namespace host {

class KeyPacer {
 public:
  static constexpr int64_t kKeyFrames = 2;
  // Keys beyond this many waiting are dropped, each whole (a huge paste): a paste of the
  // whole form is about 520 keys, and Ctrl-Break must not wait minutes. Modifiers and
  // releases do not count as keys; the events they make are bounded all the same.
  static constexpr size_t kMaxWaitingKeys = 1024;
  static constexpr size_t kMaxWaitingEvents = 6 * kMaxWaitingKeys;

  // Down now, up kKeyFrames later (Shift and Ctrl around it as the stroke says).
  void Press(const KeyStroke& key);
  // Text with no key of its own (composed characters, input methods): a press of the key
  // that types each character, with the character the layout gave; characters no PC key
  // types are skipped.
  void PressText(const std::string& utf8);
  // A key held down and let go; modifiers come as keys of their own.
  void Down(const KeyStroke& key);
  void Up(const KeyStroke& key);
  // Ctrl-Break goes at once, ahead of the keys that wait, which it drops (it empties the
  // BIOS buffer too); every key this pacer holds down is let go first.
  void PressCtrlBreak();
  // Hands the keyboard what is due at this frame.
  void Run(int64_t frame);
  bool Idle() const { return waiting_.empty(); }
  size_t waiting_keys() const { return waiting_keys_; }

 private:
  struct Event {
    KeyStroke key;  // modifiers already split off
    bool down = true;
  };
  void Add(const KeyStroke& key, bool down);
  void Hand(const Event& event, int64_t frame);

  static constexpr int64_t kUp = -1;

  bool Full() const { return waiting_keys_ >= kMaxWaitingKeys || waiting_.size() + 6 > kMaxWaitingEvents; }

  std::deque<Event> waiting_;
  size_t waiting_keys_ = 0;  // downs of keys other than modifiers in waiting_
  std::array<uint16_t, 256> downs_waiting_ = {};  // for each key, its downs in waiting_
  int64_t last_start_ = kUp;  // the frame the last key went down
  int bios_keys_before_ = 0;  // BIOS buffer entries just before it did
  // For each key (scan code, +128 for the grey keys) the frame it went down, or kUp.
  std::array<int64_t, 256> down_since_ = [] {
    std::array<int64_t, 256> frames{};
    frames.fill(kUp);
    return frames;
  }();
};

}  // namespace host
