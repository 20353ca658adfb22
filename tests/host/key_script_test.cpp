#include <gtest/gtest.h>

#include "device/scan_codes.h"
#include "host/core/key_script.h"

namespace {

namespace scan = device::scan;

using host::ScriptToken;
using host::TokenKind;

host::KeyScript Parse(const std::string& script) {
  host::KeyScript parsed;
  host::ScriptError error;
  EXPECT_TRUE(host::ParseKeyScript(script, parsed, error)) << error.message;
  return parsed;
}

TEST(KeyScript, KeysAndTheirScanCodes) {
  struct Case {
    std::string name;
    uint8_t scan;
    bool extended, shift, ctrl;
  };
  const Case cases[] = {
      {"Enter", scan::kEnter, false, false, false},
      {"Esc", scan::kEsc, false, false, false},
      {"Up", scan::kUp, true, false, false},
      {"PgDn", scan::kPgDn, true, false, false},
      {"F12", scan::kF12, false, false, false},
      {"Space", scan::kSpace, false, false, false},
      {"P", scan::kP, false, true, false},
      {"p", scan::kP, false, false, false},
      {"!", scan::kDigit1, false, true, false},
      {"1", scan::kDigit1, false, false, false},
      {"Ctrl-Break", scan::kBreak, true, false, true},
      {"Ctrl-D", scan::kD, false, false, true},
  };
  for (const Case& c : cases) {
    const auto script = Parse(c.name);
    ASSERT_EQ(script.tokens.size(), 1u) << c.name;
    ASSERT_EQ(script.KeysOf(script.tokens[0]).size(), 1u) << c.name;
    const host::KeyStroke& key = script.KeysOf(script.tokens[0])[0];
    EXPECT_EQ(key.scan, c.scan) << c.name;
    EXPECT_EQ(key.extended, c.extended) << c.name;
    EXPECT_EQ(key.shift, c.shift) << c.name;
    EXPECT_EQ(key.ctrl, c.ctrl) << c.name;
  }
}

TEST(KeyScript, TextTypesEachCharacterInCodePage437) {
  const auto script = Parse("\"Hé ß€\\\"\"");
  ASSERT_EQ(script.tokens.size(), 1u);
  const auto keys = script.KeysOf(script.tokens[0]);
  ASSERT_EQ(keys.size(), 5u);  // € has no code page 437 code: ignored
  EXPECT_TRUE(keys[0].shift);
  EXPECT_EQ(keys[1].layout_character, 0x82);  // é
  EXPECT_EQ(keys[2].scan, scan::kSpace);      // the blank
  EXPECT_EQ(keys[3].layout_character, 0xE1);  // ß
  EXPECT_EQ(keys[4].scan, scan::kApostrophe);  // " is Shift+'
  EXPECT_TRUE(keys[4].shift);
}

TEST(KeyScript, WaitsHoldsAndDumps) {
  const auto script = Parse("wait:70 hold:Down:140 text:a.txt attrs:b.att png:c.png");
  const auto& tokens = script.tokens;
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[0].kind, TokenKind::kWait);
  EXPECT_EQ(tokens[0].frames, 70);
  EXPECT_EQ(tokens[1].kind, TokenKind::kHold);
  EXPECT_EQ(tokens[1].frames, 140);
  EXPECT_EQ(script.KeysOf(tokens[1])[0].scan, scan::kDown);
  EXPECT_EQ(tokens[2].kind, TokenKind::kDumpText);
  EXPECT_EQ(script.PathOf(tokens[2]), "a.txt");
  EXPECT_EQ(tokens[3].kind, TokenKind::kDumpAttributes);
  EXPECT_EQ(tokens[4].kind, TokenKind::kDumpPng);
}

TEST(KeyScript, ErrorsNameTheTokenAndItsPosition) {
  const std::pair<std::string, std::string> cases[] = {
      {"Enter Frob", "'Frob' at position 7"},
      {"wait:-1", "'wait:-1' at position 1"},
      {"wait:", "'wait:' at position 1"},
      {"hold:Down", "'hold:Down'"},
      {"hold:Nope:3", "'hold:Nope:3'"},
      {"text:", "'text:'"},
      {"  \"abc", "unterminated text token '\"abc' at position 3"},
      // Bytes that would act on a terminal, or cut the message, are shown escaped; UTF-8 stays.
      {std::string("Enter a\x1b[2J\x00\x07\\\x9b\xc2\x9b\xc3\xa9", 19),
       "'a\\x1B[2J\\x00\\x07\\x5C\\x9B\\xC2\\x9B\xc3\xa9' at position 7"},
  };
  for (const auto& [script, message] : cases) {
    host::KeyScript parsed;
    host::ScriptError error;
    EXPECT_FALSE(host::ParseKeyScript(script, parsed, error)) << script;
    EXPECT_NE(error.message.find(message), std::string::npos) << script << " -> " << error.message;
  }
}

// A text editor's byte-order mark starts a script file and is passed over; anywhere else it
// is a token like any other. A script longer than the limit is refused whole, saying so.
TEST(KeyScript, ByteOrderMarkAndLength) {
  EXPECT_EQ(Parse("\xEF\xBB\xBFwait:1 Enter").tokens.size(), 2u);
  host::KeyScript parsed;
  host::ScriptError error;
  EXPECT_FALSE(host::ParseKeyScript("Enter \xEF\xBB\xBFwait:1", parsed, error));
  EXPECT_NE(error.message.find("'\xEF\xBB\xBFwait:1' at position 7"), std::string::npos) << error.message;
  EXPECT_FALSE(host::ParseKeyScript(std::string(host::kMaxKeyScriptBytes + 1, ' '), parsed, error));
  EXPECT_NE(error.message.find("more than the 4 MiB a key script may be"), std::string::npos) << error.message;
  EXPECT_TRUE(host::ParseKeyScript(std::string(host::kMaxKeyScriptBytes, ' '), parsed, error)) << error.message;
}

}  // namespace
