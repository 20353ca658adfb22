#include "host/window/sdl_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowKeys, TellsTheLayoutsCharactersFromChords) {
  struct Case {
    char32_t typed, key_character;
    bool shift;
    bool layout_character;
    const char* what;
  };
  const Case cases[] = {
      {U'@', U'q', false, true, "AltGr+Q, German"},
      {U'\\', 0xDF, false, true, "AltGr+sharp s, German"},
      {U'{', U'7', false, true, "AltGr+7, German"},
      {U'@', 0xE0, false, true, "AltGr+a grave, French"},
      {U'|', U'<', false, true, "AltGr+<, the 102nd key"},
      {U'q', U'q', false, false, "Alt+Q: X11 gives the key's own character"},
      {U'Q', U'q', true, false, "Alt+Shift+Q"},
      {U'Q', U'q', false, false, "Alt+Q with Caps Lock"},
      {0xC9, 0xE9, true, false, "Alt+Shift+e acute"},
      {U'&', U'&', false, false, "Alt+1, French"},
      {U'/', U'7', true, false, "Alt+Shift+7, German: its shifted character is not known"},
      {0xC6, U'a', true, true, "AltGr+Shift+A gives a capital ae"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::IsLayoutCharacterOfChord(c.typed, c.key_character, c.shift), c.layout_character) << c.what;
}

}  // namespace
