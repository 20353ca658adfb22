// The help pages in-process: the screen after each key, what leaves, what is left behind.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "device/console.h"
#include "device/display.h"
#include "device/machine.h"
#include "device/scan_codes.h"
#include "effects/transitions.h"
#include "screens/decoder.h"
#include "screens/pictures.h"
#include "shell/help_pages.h"
#include "shell/menu_state.h"
#include "tests/effects/port_trace.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace scan = device::scan;

using Screen = std::array<uint8_t, 4000>;

Screen CurrentScreen() {
  Screen s{};
  std::copy_n(device::VideoMemory().begin(), s.size(), s.begin());
  return s;
}

// A help-page key, pressed the way a user does.
enum class Key { kPgDn, kPgUp, kQ, kI, kLowerQ, kLowerI, kX, kEsc, kDown, kEnter, kCtrlM };

const char* Name(Key key) {
  switch (key) {
    case Key::kPgDn: return "PgDn";
    case Key::kPgUp: return "PgUp";
    case Key::kQ: return "Q";
    case Key::kI: return "I";
    case Key::kLowerQ: return "q";
    case Key::kLowerI: return "i";
    case Key::kX: return "x";
    case Key::kEsc: return "Esc";
    case Key::kDown: return "Down";
    case Key::kEnter: return "Enter";
    case Key::kCtrlM: return "Ctrl-M";
  }
  return "?";
}

void Schedule(testing_support::ScriptedHost& host, int64_t frame, Key key) {
  auto with = [&](uint8_t modifier, uint8_t key_scan) {
    host.At(frame, [=] { device::KeyDown(modifier, false); });
    host.Press(frame, key_scan);
    host.At(frame + 2, [=] { device::KeyUp(modifier, false); });
  };
  switch (key) {
    case Key::kPgDn: host.Press(frame, scan::kPgDn, true); break;
    case Key::kPgUp: host.Press(frame, scan::kPgUp, true); break;
    case Key::kQ: with(scan::kLeftShift, scan::kQ); break;
    case Key::kI: with(scan::kLeftShift, scan::kI); break;
    case Key::kLowerQ: host.Press(frame, scan::kQ); break;
    case Key::kLowerI: host.Press(frame, scan::kI); break;
    case Key::kX: host.Press(frame, scan::kX); break;
    case Key::kEsc: host.Press(frame, scan::kEsc); break;
    case Key::kDown: host.Press(frame, scan::kDown, true); break;
    case Key::kEnter: host.Press(frame, scan::kEnter); break;
    case Key::kCtrlM: with(scan::kCtrl, scan::kM); break;
  }
}

class HelpPagesTest : public testing_support::MachineTest {
 protected:
  static constexpr uint8_t kEntryAttribute = 0x0A;  // what the menu left; background black

  void SetUp() override {
    MachineTest::SetUp();
    effects::CloseScreen(0);  // a saved palette for the expand to restore
    device::SetWindow(1, 1, 80, 21);
    device::VideoMemory().fill(0x66);
    device::TextAttribute = kEntryAttribute;
    page_one_ = PageOne();
  }

  // Page 1: the picture over a screen cleared in the entry colour.
  static Screen PageOne() {
    Screen s{};
    for (size_t i = 0; i < s.size(); i += 2) {
      s[i] = ' ';
      s[i + 1] = kEntryAttribute;
    }
    return Draw(s, screens::HelpImage1.data(), 0, screens::kHelpImage1Length);
  }

  static Screen Draw(const Screen& under, const uint8_t* image, uint16_t offset, uint16_t length) {
    auto& memory = device::VideoMemory();
    const auto saved = memory;
    std::copy(under.begin(), under.end(), memory.begin());
    screens::DrawScreenImage(image, offset, length);
    Screen s = CurrentScreen();
    memory = saved;
    return s;
  }

  // Page 2: page 1 with the text area (columns 19-58, rows 3-17) blank in the console's
  // colour, a white "2" for the counter's "1" at (21, 20), and the second text drawn over it
  // all. The first time the colour is the one on entry; after that it is the counter's white.
  static Screen PageTwo(const Screen& page_one, uint8_t blank_attribute) {
    Screen s = page_one;
    for (int row = 2; row <= 16; ++row)
      for (int column = 18; column <= 57; ++column) {
        s[static_cast<size_t>((row * 80 + column) * 2)] = ' ';
        s[static_cast<size_t>((row * 80 + column) * 2 + 1)] = blank_attribute;
      }
    s[(19 * 80 + 20) * 2] = '2';
    s[(19 * 80 + 20) * 2 + 1] = 0x0F;
    return Draw(s, screens::HelpImage2.data(), 36, screens::kHelpImage2Length);
  }

  // Where a screen first differs from the one expected, or "" when they are the same.
  static std::string Difference(const Screen& shown, const Screen& expected) {
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] != expected[i])
        return "row " + std::to_string(i / 160 + 1) + " column " + std::to_string(i % 160 / 2 + 1) +
               (i % 2 ? " attribute " : " character ") + std::to_string(shown[i]) + " instead of " +
               std::to_string(expected[i]);
    return "";
  }

  // The screens the keys should give one after another: PgDn and Q draw page 2 over what is
  // shown (its blanks in the console's colour, white after the first time), PgUp and I draw
  // page 1's picture over it without clearing, and every other key changes nothing.
  std::vector<Screen> Expected(const std::vector<Key>& keys) const {
    std::vector<Screen> screens;
    Screen screen = page_one_;
    uint8_t colour = kEntryAttribute;
    for (Key key : keys) {
      if (key == Key::kPgDn || key == Key::kQ) {
        screen = PageTwo(screen, colour);
        colour = 0x0F;
      }
      if (key == Key::kPgUp || key == Key::kI) screen = Draw(screen, screens::HelpImage1.data(), 0, screens::kHelpImage1Length);
      screens.push_back(screen);
    }
    return screens;
  }

  // Runs the help pages with keys 12 frames apart after the opening; returns the screen
  // after each key but the last (which must leave).
  std::vector<Screen> Run(const std::vector<Key>& keys) {
    std::vector<Screen> shown;
    int64_t frame = host.frames_seen + 30;
    for (size_t i = 0; i < keys.size(); ++i) {
      Schedule(host, frame, keys[i]);
      if (i + 1 < keys.size()) host.At(frame + 10, [&] { shown.push_back(CurrentScreen()); });
      frame += 12;
    }
    shell::ShowHelpPages();
    return shown;
  }

  Screen page_one_{};
};

TEST_F(HelpPagesTest, PgDnAndPgUpAndTheirCapitalLettersSwitchThePages) {
  const std::vector<Key> keys = {Key::kPgDn, Key::kPgDn,   Key::kPgUp, Key::kPgUp,   Key::kQ,
                                 Key::kI,    Key::kLowerQ, Key::kQ,    Key::kLowerI, Key::kX,
                                 Key::kEsc,  Key::kDown,   Key::kI,    Key::kEnter};
  const auto shown = Run(keys);
  const auto expected = Expected(keys);
  ASSERT_EQ(shown.size(), keys.size() - 1) << "Enter did not leave at once";
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(Difference(shown[i], expected[i]), "") << "after " << Name(keys[i]);
  // The page counter: a white "2" on page 2; page 1's picture covers all that page 2 changed.
  EXPECT_EQ(shown[0][(19 * 80 + 20) * 2], '2');
  EXPECT_EQ(shown[0][(19 * 80 + 20) * 2 + 1], 0x0F);
  EXPECT_EQ(Difference(shown[2], page_one_), "");
  EXPECT_EQ(shell::MenuKey, 13);
}

TEST_F(HelpPagesTest, EnterLeavesFromEitherPage) {
  struct Case {
    std::vector<Key> keys;
    uint8_t attribute;  // TextAttribute afterwards
  };
  const Case cases[] = {
      {{Key::kEnter}, kEntryAttribute},
      {{Key::kPgDn, Key::kEnter}, 0x0F},
      {{Key::kPgDn, Key::kPgUp, Key::kEnter}, 0x0F},
      {{Key::kPgDn, Key::kPgDn, Key::kCtrlM}, 0x0F},
  };
  for (const Case& c : cases) {
    SetUp();
    Run(c.keys);
    EXPECT_EQ(Difference(CurrentScreen(), Expected(c.keys).back()), "") << Name(c.keys.back());
    EXPECT_EQ(shell::MenuKey, 13);
    EXPECT_EQ(device::TextAttribute, c.attribute);
    EXPECT_EQ(device::console.window_top, 0);
    EXPECT_EQ(device::console.window_bottom, 24);
    EXPECT_EQ(device::console.window_right, 79);
    TearDown();
  }
}

TEST_F(HelpPagesTest, PageOneIsDrawnBeforeItExpandsFromFlatRows) {
  bool drawn_before_expand = false;
  std::vector<uint8_t> heights;
  int index = -1;
  effects_test::PortTrace trace([&](const device::PortAccess& a) {
    if (!a.write) return;
    if (a.port == 0x3D4) index = a.value;
    if (a.port == 0x3D5 && index == 0x09) {
      if (heights.empty()) drawn_before_expand = CurrentScreen() == page_one_;
      heights.push_back(a.value & 0x1F);
    }
  });
  Schedule(host, 30, Key::kEnter);
  shell::ShowHelpPages();
  EXPECT_TRUE(drawn_before_expand);
  EXPECT_EQ(heights, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

}  // namespace
