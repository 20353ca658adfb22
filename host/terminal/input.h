// Bytes a terminal sends for keys, decoded into PC keys: escape sequences for the cursor
// block and function keys, control bytes, and text (UTF-8, or code page 437 bytes from a
// BBS client) mapped to code page 437; and, from a terminal that speaks the kitty
// keyboard protocol (flags 1, 2, 4, 8, 16 pushed), every key's press and release with
// its position on a US keyboard and the text the user's layout gives. A pure function
// over bytes.
#pragma once
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/key_script.h"

namespace host {

enum class InputEncoding { kUtf8, kCp437 };

enum class KeyAction {
  kPress,  // down, then up a moment later: the terminal reports no release
  kDown,
  kUp,
};

struct TerminalKey {
  KeyStroke stroke;  // with kDown/kUp, modifiers come as keys of their own: no shift/ctrl
  KeyAction action = KeyAction::kPress;
};

// Decodes the keys in bytes into keys (appended). Returns how many bytes were used: a
// sequence cut off at the end (an Esc that may begin one, part of a UTF-8 character) is
// left for the next call, unless flush says no more is coming (the short wait after an
// Esc has passed), when a lone Esc is the Esc key and broken bytes are dropped.
size_t DecodeTerminalInput(std::string_view bytes, InputEncoding encoding, bool flush,
                           std::vector<TerminalKey>& keys);

// The bytes of a terminal (or a telnet client) as they arrive, read by read, turned into
// keys. What may begin a sequence (an Esc, part of a UTF-8 character) waits for the rest,
// but no longer than kEscapeWait after it arrived, however often input is read: then a
// lone Esc is the Esc key.
class TerminalKeyReader {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kEscapeWait = std::chrono::milliseconds(60);

  explicit TerminalKeyReader(InputEncoding encoding) : encoding_(encoding) {}
  // Bytes that arrived at now.
  void Add(std::string_view bytes, Clock::time_point now);
  // The keys complete at now, appended.
  void Take(Clock::time_point now, std::vector<TerminalKey>& keys);
  // When Take has keys to give without more bytes (a waiting Esc's time is up); the
  // latest time point when nothing waits.
  Clock::time_point Deadline() const;

 private:
  InputEncoding encoding_;
  std::string pending_;
  // Where each read's bytes begin in pending_, and when they arrived.
  struct Arrival {
    size_t offset;
    Clock::time_point time;
  };
  std::vector<Arrival> arrivals_;
};

}  // namespace host
