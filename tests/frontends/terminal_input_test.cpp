#include "host/terminal/input.h"

#include <gtest/gtest.h>

#include "device/scan_codes.h"

namespace {

namespace scan = device::scan;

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
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {{scan::kUp, true}, {scan::kDown, true}, {scan::kRight, true}, {scan::kLeft, true}}},
      {"\x1bOA\x1bOD", {{scan::kUp, true}, {scan::kLeft, true}}},  // application cursor mode
      {"\x1b[1;5C\x1b[1;2A", {{scan::kRight, true, true}, {scan::kUp, true, false, true}}},
      {"\x1b[5~\x1b[6~", {{scan::kPgUp, true}, {scan::kPgDn, true}}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH",
       {{scan::kHome, true}, {scan::kEnd, true}, {scan::kHome, true}, {scan::kEnd, true}, {scan::kHome, true}}},
      {"\x1b[2~\x1b[3~", {{scan::kIns, true}, {scan::kDel, true}}},
      {"\x1bOP\x1bOS\x1b[11~\x1b[15~\x1b[21~\x1b[23~\x1b[24~",
       {{scan::kF1}, {scan::kF4}, {scan::kF1}, {scan::kF5}, {scan::kF10}, {scan::kF11}, {scan::kF12}}},
      {"\x1b[[A\x1b[[E", {{scan::kF1}, {scan::kF5}}},  // Linux console
      {"\x7f\x08\t\r\n", {{scan::kBackspace}, {scan::kBackspace}, {scan::kTab}, {scan::kEnter}, {scan::kEnter}}},
      {"\x03", {{scan::kBreak, true, true}}},  // Ctrl-C is Ctrl-Break
      {"\x01\x1a", {{scan::kA, false, true}, {scan::kZ, false, true}}},
      {"aA1!", {{scan::kA}, {scan::kA, false, false, true}, {scan::kDigit1}, {scan::kDigit1, false, false, true}}},
      {"\xc3\xa9\xc3\x9f",
       {{scan::kInternational, false, false, false, 0x82}, {scan::kInternational, false, false, false, 0xE1}}},  // é ß
      {"\xe2\x82\xac" "x", {{scan::kX}}},  // the euro sign has no code: ignored
      {"\x82\xe1x",
       {{scan::kInternational, false, false, false, 0x82}, {scan::kInternational, false, false, false, 0xE1},
        {scan::kX}},
       InputEncoding::kCp437},
      // A BBS client's board may pass a UTF-8 terminal's keys on as they come: valid UTF-8
      // for a character code page 437 has is that character (Zéd), a byte that begins no
      // UTF-8 is the code page 437 character it is (94h, ö), a character code page 437
      // lacks is ignored (€); what is not UTF-8 (an overlong form, a surrogate, a lead
      // byte without its rest) is code page 437 bytes, each a character.
      {"Z\xc3\xa9" "d\x94",
       {{scan::kZ, false, false, true},
        {scan::kInternational, false, false, false, 0x82},
        {scan::kD},
        {scan::kInternational, false, false, false, 0x94}},
       InputEncoding::kCp437},
      {"\xe2\x82\xac" "a", {{scan::kA}}, InputEncoding::kCp437},
      {"\xc0\xa9", {{scan::kInternational, false, false, false, 0xC0}, {scan::kInternational, false, false, false, 0xA9}},
       InputEncoding::kCp437},
      {"\xed\xa0\x80", {{scan::kInternational, false, false, false, 0xED},
                          {scan::kInternational, false, false, false, 0xA0},
                          {scan::kInternational, false, false, false, 0x80}},
       InputEncoding::kCp437},
      {"\xc3(", {{scan::kInternational, false, false, false, 0xC3}, {scan::kDigit9, false, false, true}},
       InputEncoding::kCp437},
      {"\x94\xc3x", {{scan::kX}}},  // from a UTF-8 terminal such bytes are nothing
      {"\x1bx", {{scan::kEsc}, {scan::kX}}},      // Esc, then x
      {"\x1b[200~hi", {{scan::kH}, {scan::kI}}},  // unknown sequences are dropped whole
      {"\x1b[?1;2c\x1b[?31u", {}},                // a terminal's answers to queries
      // Answers in strings (palette entries, XTGETTCAP), ended by ST or BEL, even late.
      {"\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\a\x1b]11;rgb:0000/0000/0000\x07" "b", {{scan::kA}, {scan::kB}}},
      {"\x1bP1+r524742=382F382F38\x1b\\\x1bP0+r\x1b\\c", {{scan::kC}}},
      {"\x1b]x", {{scan::kEsc}, {scan::kRightBracket}, {scan::kX}}},  // Alt+] then x: no answer
      // The kitty keyboard protocol: presses and releases, modifiers as keys of their own.
      {"\x1b[97u\x1b[97;1:3u", {{scan::kA, false, false, false, -1, kDown}, {scan::kA, false, false, false, -1, kUp}}},
      {"\x1b[97;;97u", {{scan::kA, false, false, false, 'a', kDown}}},
      {"\x1b[57441u\x1b[97:65;2;65u\x1b[57441;2:3u",
       {{scan::kLeftShift, false, false, false, -1, kDown},
        {scan::kA, false, false, false, 'A', kDown},
        {scan::kLeftShift, false, false, false, -1, kUp}}},
      {"\x1b[113:81:97;;113u", {{scan::kA, false, false, false, 'q', kDown}}},  // AZERTY: Q on the A key
      {"\x1b[233:201:50;;233u\x1b[233:201:50;1:3u",                             // French é on the 2 key
       {{scan::kDigit2, false, false, false, 0x82, kDown}, {scan::kDigit2, false, false, false, -1, kUp}}},
      {"\x1b[252;;252u\x1b[252;1:3u",  // German ü with no base key given: the extra key
       {{scan::kInternational, false, false, false, 0x81, kDown},
        {scan::kInternational, false, false, false, -1, kUp}}},
      {"\x1b[8364;;8364u", {}},  // the euro sign: no code, no key
      {"\x1b[97;1:2u", {}},      // the terminal's repeats: the keyboard makes its own
      {"\x1b[1;1:1A\x1b[1;1:3A\x1b[6;1:1~\x1b[6;1:3~",
       {{scan::kUp, true, false, false, -1, kDown},
        {scan::kUp, true, false, false, -1, kUp},
        {scan::kPgDn, true, false, false, -1, kDown},
        {scan::kPgDn, true, false, false, -1, kUp}}},
      {"\x1b[27u\x1b[13;1:3u\x1b[57442u\x1b[99;5u",
       {{scan::kEsc, false, false, false, -1, kDown},
        {scan::kEnter, false, false, false, -1, kUp},
        {scan::kCtrl, false, false, false, -1, kDown},
        {scan::kBreak, true, false, false, -1, kDown}}},  // Ctrl-C: Ctrl-Break
      {"\x1b[57399u\x1b[57414u\x1b[57449u",
       {{scan::kIns, false, false, false, -1, kDown},
        {scan::kEnter, true, false, false, -1, kDown},
        {scan::kAlt, true, false, false, -1, kDown}}},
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
      {"\x1b]4;255;rgb:ee", 0, ""},  // an answer cut off waits for the rest
  };
  for (const Case& c : cases) {
    const std::string bytes = c.bytes;
    std::vector<TerminalKey> waiting, flushed;
    EXPECT_EQ(host::DecodeTerminalInput(bytes, InputEncoding::kUtf8, false, waiting), c.used_waiting) << c.bytes;
    EXPECT_EQ(host::DecodeTerminalInput(bytes, InputEncoding::kUtf8, true, flushed), bytes.size()) << c.bytes;
    EXPECT_EQ(Describe(flushed), c.keys_flushed) << c.bytes;
  }
  // From a BBS client, a lone lead byte left when nothing more came is its code page 437
  // character; a sequence that never ends (a flood) is not kept waiting for its end.
  {
    std::vector<TerminalKey> keys;
    EXPECT_EQ(host::DecodeTerminalInput("x\xc3", InputEncoding::kCp437, false, keys), 1u);
    EXPECT_EQ(host::DecodeTerminalInput("\xc3", InputEncoding::kCp437, true, keys), 1u);
    EXPECT_EQ(Describe(keys), "[2D -1] [56 195] ");
    const std::string endless = "\x1b[" + std::string(100000, '1');
    keys.clear();
    EXPECT_GE(host::DecodeTerminalInput(endless, InputEncoding::kUtf8, false, keys), endless.size() - 64);
  }
  // The rest of a sequence in the next read completes it.
  std::vector<TerminalKey> keys;
  std::string bytes = "\x1b[";
  bytes.erase(0, host::DecodeTerminalInput(bytes, InputEncoding::kUtf8, false, keys));
  bytes += "6~";
  host::DecodeTerminalInput(bytes, InputEncoding::kUtf8, false, keys);
  EXPECT_EQ(Describe(keys), "[51 E0 -1] ");
}

// Read every 4 ms as the front end does: a waiting Esc is the Esc key 60 ms after it came,
// not 60 ms after the last read; the rest of a sequence that comes in time completes it.
TEST(TerminalInput, ALoneEscActsSixtyMillisecondsAfterItCame) {
  using Clock = host::TerminalKeyReader::Clock;
  using std::chrono::milliseconds;
  struct Case {
    std::vector<std::pair<int, const char*>> reads;  // ms after the start, bytes
    int until_ms;                                    // read every 4 ms up to here
    std::vector<std::pair<int, std::string>> keys;   // first ms each key is given
  };
  const Case cases[] = {
      {{{0, "ab\x1b"}}, 100, {{0, "[1E -1] [30 -1] "}, {60, "[01 -1] "}}},
      {{{0, "\x1b"}, {20, "[B"}}, 100, {{20, "[50 E0 -1] "}}},
      {{{0, "\x1b"}, {28, "x\x1b"}}, 100, {{28, "[01 -1] [2D -1] "}, {88, "[01 -1] "}}},
  };
  for (const Case& c : cases) {
    host::TerminalKeyReader reader(InputEncoding::kUtf8);
    const Clock::time_point start{};
    std::vector<std::pair<int, std::string>> given;
    size_t next_read = 0;
    for (int ms = 0; ms <= c.until_ms; ms += 2) {
      const Clock::time_point now = start + milliseconds(ms);
      while (next_read < c.reads.size() && c.reads[next_read].first <= ms)
        reader.Add(c.reads[next_read++].second, now);
      if (ms % 4 != 0 && now < reader.Deadline()) continue;  // reads every 4 ms, and at the deadline
      std::vector<TerminalKey> keys;
      reader.Take(now, keys);
      if (!keys.empty()) given.emplace_back(ms, Describe(keys));
    }
    EXPECT_EQ(given, c.keys) << c.reads.front().second;
  }
}

}  // namespace
