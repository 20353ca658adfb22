#include "host/terminal_input.h"

#include <gtest/gtest.h>

namespace {

using host::InputEncoding;
using host::KeyAction;
using host::KeyStroke;
using host::TerminalKey;

struct Expected {
  uint8_t scan;
  bool extended = false;
  bool ctrl = false;
  bool shift = false;
  int16_t layout = -1;
  KeyAction action = KeyAction::kPress;
};

std::string Describe(const std::vector<TerminalKey>& keys) {
  std::string s;
  for (const TerminalKey& key : keys) {
    const KeyStroke& k = key.stroke;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "[%s%02X%s%s%s %d] ",
                  key.action == KeyAction::kDown ? "down " : key.action == KeyAction::kUp ? "up " : "", k.scan,
                  k.extended ? " E0" : "", k.ctrl ? " ctrl" : "", k.shift ? " shift" : "", k.layout_character);
    s += buffer;
  }
  return s;
}

std::string Describe(const std::vector<Expected>& keys) {
  std::vector<TerminalKey> strokes;
  for (const Expected& e : keys) {
    TerminalKey k;
    k.stroke.scan = e.scan;
    k.stroke.extended = e.extended;
    k.stroke.ctrl = e.ctrl;
    k.stroke.shift = e.shift;
    k.stroke.layout_character = e.layout;
    k.action = e.action;
    strokes.push_back(k);
  }
  return Describe(strokes);
}

constexpr KeyAction kDown = KeyAction::kDown;
constexpr KeyAction kUp = KeyAction::kUp;

TEST(TerminalInput, SequencesAndBytesBecomeKeys) {
  struct Case {
    const char* bytes;
    std::vector<Expected> keys;
    InputEncoding encoding = InputEncoding::kUtf8;
  };
  const Case cases[] = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {{0x48, true}, {0x50, true}, {0x4D, true}, {0x4B, true}}},
      {"\x1bOA\x1bOD", {{0x48, true}, {0x4B, true}}},  // application cursor mode
      {"\x1b[1;5C\x1b[1;2A", {{0x4D, true, true}, {0x48, true, false, true}}},
      {"\x1b[5~\x1b[6~", {{0x49, true}, {0x51, true}}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH", {{0x47, true}, {0x4F, true}, {0x47, true}, {0x4F, true}, {0x47, true}}},
      {"\x1b[2~\x1b[3~", {{0x52, true}, {0x53, true}}},
      {"\x1bOP\x1bOS\x1b[11~\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
       {{0x3B}, {0x3E}, {0x3B}, {0x3F}, {0x44}, {0x57}, {0x58}}},
      {"\x1b[[A\x1b[[E", {{0x3B}, {0x3F}}},  // Linux console
      {"\x7f\x08\t\r\n", {{0x0E}, {0x0E}, {0x0F}, {0x1C}, {0x1C}}},
      {"\x03", {{0x46, true, true}}},  // Ctrl-C is Ctrl-Break
      {"\x01\x1a", {{0x1E, false, true}, {0x2C, false, true}}},
      {"aA1!", {{0x1E}, {0x1E, false, false, true}, {0x02}, {0x02, false, false, true}}},
      {"\xc3\xa9\xc3\x9f", {{0x56, false, false, false, 0x82}, {0x56, false, false, false, 0xE1}}},  // é ß
      {"\xe2\x82\xac" "x", {{0x2D}}},  // the euro sign has no code: ignored
      {"\x82\xe1", {{0x56, false, false, false, 0x82}, {0x56, false, false, false, 0xE1}}, InputEncoding::kCp437},
      {"\x1bx", {{0x01}, {0x2D}}},  // Esc, then x
      {"\x1b[200~hi", {{0x23}, {0x17}}},  // unknown sequences are dropped whole
      {"\x1b[?1;2c\x1b[?31u", {}},  // a terminal's answers to queries
      // The kitty keyboard protocol: presses and releases, modifiers as keys of their own.
      {"\x1b[97u\x1b[97;1:3u", {{0x1E, false, false, false, -1, kDown}, {0x1E, false, false, false, -1, kUp}}},
      {"\x1b[97;;97u", {{0x1E, false, false, false, 'a', kDown}}},
      {"\x1b[57441u\x1b[97:65;2;65u\x1b[57441;2:3u",
       {{0x2A, false, false, false, -1, kDown}, {0x1E, false, false, false, 'A', kDown},
        {0x2A, false, false, false, -1, kUp}}},
      {"\x1b[113:81:97;;113u", {{0x1E, false, false, false, 'q', kDown}}},  // AZERTY: Q on the A key
      {"\x1b[233:201:50;;233u\x1b[233:201:50;1:3u",  // French é on the 2 key
       {{0x03, false, false, false, 0x82, kDown}, {0x03, false, false, false, -1, kUp}}},
      {"\x1b[252;;252u\x1b[252;1:3u",  // German ü with no base key given: the extra key
       {{0x56, false, false, false, 0x81, kDown}, {0x56, false, false, false, -1, kUp}}},
      {"\x1b[8364;;8364u", {}},  // the euro sign: no code, no key
      {"\x1b[97;1:2u", {}},  // the terminal's repeats: the keyboard makes its own
      {"\x1b[1;1:1A\x1b[1;1:3A\x1b[6;1:1~\x1b[6;1:3~",
       {{0x48, true, false, false, -1, kDown}, {0x48, true, false, false, -1, kUp},
        {0x51, true, false, false, -1, kDown}, {0x51, true, false, false, -1, kUp}}},
      {"\x1b[27u\x1b[13;1:3u\x1b[57442u\x1b[99;5u",
       {{0x01, false, false, false, -1, kDown}, {0x1C, false, false, false, -1, kUp},
        {0x1D, false, false, false, -1, kDown}, {0x46, true, false, false, -1, kDown}}},  // Ctrl-C: Ctrl-Break
      {"\x1b[57399u\x1b[57414u\x1b[57449u",
       {{0x52, false, false, false, -1, kDown}, {0x1C, true, false, false, -1, kDown},
        {0x38, true, false, false, -1, kDown}}},
  };
  for (const Case& c : cases) {
    std::vector<TerminalKey> keys;
    const std::string bytes = c.bytes;
    EXPECT_EQ(host::DecodeTerminalInput(bytes, c.encoding, false, keys), bytes.size()) << c.bytes;
    EXPECT_EQ(Describe(keys), Describe(c.keys)) << "input: " << c.bytes;
  }
}

TEST(TerminalInput, CutOffSequencesWaitUnlessFlushed) {
  struct Case {
    const char* bytes;
    size_t used_waiting;       // bytes used when more may come
    std::string keys_flushed;  // keys once the wait is over
  };
  const Case cases[] = {
      {"\x1b", 0, "[01 -1] "},
      {"a\x1b", 1, "[1E -1] [01 -1] "},
      {"\x1b[", 0, ""},
      {"\x1b[1;5", 0, ""},
      {"\x1bO", 0, ""},
      {"\xc3", 0, ""},
      {"x\xe2\x82", 1, "[2D -1] "},
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes;
    std::vector<TerminalKey> waiting, flushed;
    EXPECT_EQ(host::DecodeTerminalInput(bytes, InputEncoding::kUtf8, false, waiting), c.used_waiting) << c.bytes;
    EXPECT_EQ(host::DecodeTerminalInput(bytes, InputEncoding::kUtf8, true, flushed), bytes.size()) << c.bytes;
    EXPECT_EQ(Describe(flushed), c.keys_flushed) << c.bytes;
  }
  // The rest of a sequence in the next read completes it.
  std::vector<TerminalKey> keys;
  std::string bytes = "\x1b[";
  bytes.erase(0, host::DecodeTerminalInput(bytes, InputEncoding::kUtf8, false, keys));
  bytes += "6~";
  host::DecodeTerminalInput(bytes, InputEncoding::kUtf8, false, keys);
  EXPECT_EQ(Describe(keys), "[51 E0 -1] ");
}

}  // namespace
