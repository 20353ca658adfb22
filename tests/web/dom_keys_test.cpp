// The page's keys: positions (KeyboardEvent.code) to set-1 scan codes, and the layout's
// character (KeyboardEvent.key) to code page 437, as the window takes them from SDL.
#include "web/dom_keys.h"

#include <gtest/gtest.h>

#include "device/scan_codes.h"

namespace {

namespace scan = device::scan;

TEST(DomKeys, PositionsGiveTheirScanCodesGreyKeysWithTheirPrefix) {
  const struct {
    const char* code;
    uint8_t scan;
    bool extended;
  } cases[] = {
      {"KeyA", scan::kA, false},          {"Digit2", scan::kDigit2, false},   {"Backquote", scan::kBackquote, false},
      {"IntlBackslash", scan::kInternational, false}, {"Numpad8", scan::kUp, false},
      {"ArrowUp", scan::kUp, true},       {"NumpadEnter", scan::kEnter, true}, {"Enter", scan::kEnter, false},
      {"ControlRight", scan::kCtrl, true}, {"AltRight", scan::kAlt, true},    {"F12", scan::kF12, false},
      {"PageDown", scan::kPgDn, true},    {"NumpadDivide", scan::kSlash, true},
  };
  for (const auto& c : cases) {
    host::PcKey key;
    ASSERT_TRUE(web::PcKeyForDomCode(c.code, key)) << c.code;
    EXPECT_EQ(key.scan, c.scan) << c.code;
    EXPECT_EQ(key.extended, c.extended) << c.code;
  }
  host::PcKey key;
  for (const char* code : {"", "Pause", "MediaPlayPause", "Fn", "keya"}) EXPECT_FALSE(web::PcKeyForDomCode(code, key)) << code;
}

TEST(DomKeys, TypingKeysTakeTheLayoutsCharacterOthersNone) {
  const host::PcKey letter{scan::kE, false}, digit{scan::kDigit2, false}, enter{scan::kEnter, false};
  const struct {
    host::PcKey key;
    const char* dom_key;
    bool ctrl_or_alt;
    bool press;
    int16_t layout_character;
  } cases[] = {
      {letter, "e", false, true, 'e'},
      {letter, "E", false, true, 'E'},
      {digit, "\xC3\xA9", false, true, 0x82},   // é on a French layout's 2
      {letter, "\xE2\x82\xAC", false, false, device::kNoLayoutCharacter},  // €: no code page 437 code
      {letter, "Dead", false, false, device::kNoLayoutCharacter},          // the browser composes
      {letter, "Process", false, false, device::kNoLayoutCharacter},       // an input method composes
      {letter, "", false, false, device::kNoLayoutCharacter},
      {letter, "e", true, true, device::kNoLayoutCharacter},   // Ctrl-E: the BIOS makes it from the scan code
      {enter, "Enter", false, true, device::kNoLayoutCharacter},
  };
  for (const auto& c : cases) {
    const web::KeyPress press = web::PressFor(c.key, c.dom_key, c.ctrl_or_alt);
    EXPECT_EQ(press.press, c.press) << c.dom_key;
    EXPECT_EQ(press.layout_character, c.layout_character) << c.dom_key;
  }
}

}  // namespace
