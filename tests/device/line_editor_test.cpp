#include <gtest/gtest.h>

#include <string>

#include "device/console.h"
#include "device/runtime.h"
#include "device/scan_codes.h"
#include "host/core/key_script.h"
#include "tests/support/machine_fixture.h"

namespace {

using testing_support::MachineTest;
using testing_support::ScreenText;

// Keys for a line: printable ASCII, and <Name> for a named key ("<Enter>", "<Ctrl-D>").
class LineEditorTest : public MachineTest {
 protected:
  void Type(const std::string& keys) {
    int64_t frame = next_frame_;
    for (size_t i = 0; i < keys.size(); ++i) {
      host::KeyStroke key;
      if (keys[i] == '<') {
        const size_t end = keys.find('>', i);
        ASSERT_TRUE(host::LookUpKey(keys.substr(i + 1, end - i - 1), key)) << keys.substr(i);
        i = end;
      } else {
        ASSERT_TRUE(host::KeyForCharacter(static_cast<unsigned char>(keys[i]), key));
      }
      host.At(frame, [key] {
        if (key.ctrl) device::KeyDown(device::scan::kCtrl, false);
        if (key.shift) device::KeyDown(device::scan::kLeftShift, false);
        device::KeyDown(key.scan, key.extended);
      });
      host.At(frame + 1, [key] {
        device::KeyUp(key.scan, key.extended);
        if (key.shift) device::KeyUp(device::scan::kLeftShift, false);
        if (key.ctrl) device::KeyUp(device::scan::kCtrl, false);
      });
      frame += 2;
    }
    next_frame_ = frame;
  }

  std::string ReadLineOf(uint8_t max_length) {
    uint8_t text[256] = {};
    device::ReadLine(text, max_length);
    return std::string(reinterpret_cast<char*>(text + 1), text[0]);
  }

  int64_t next_frame_ = 1;
};

TEST_F(LineEditorTest, StoresTheFirstCharactersOfTheLine) {
  struct Case {
    std::string keys;
    uint8_t max_length;
    std::string stored;
  };
  const Case cases[] = {
      {std::string(30, 'a') + "<Enter>", 25, std::string(25, 'a')},
      {"<Enter>", 25, ""},
      {"ab<Up><Left>c<F1><Enter>", 25, "abc"},        // extended keys are ignored whole
      {"abc<Backspace><Backspace>x<Enter>", 25, "ax"},
      {"<Backspace>z<Enter>", 25, "z"},
      {"abc<Ctrl-S>d<Enter>", 25, "abd"},           // Ctrl-S erases like Backspace
      {"abc<Esc>de<Enter>", 25, "de"},
      {"ab<Ctrl-A>c<Enter>", 25, "c"},
      {"a<Ctrl-Z><Tab><Ctrl-B>b<Enter>", 25, "ab"},  // other control keys do nothing
  };
  for (const Case& c : cases) {
    Type(c.keys);
    EXPECT_EQ(ReadLineOf(c.max_length), c.stored) << c.keys;
  }
}

TEST_F(LineEditorTest, RecallKeysBringBackThePreviousLine) {
  Type("hello<Enter>");
  EXPECT_EQ(ReadLineOf(40), "hello");
  Type("<Ctrl-D><Ctrl-D><Enter>");
  EXPECT_EQ(ReadLineOf(40), "he");
  Type("<Ctrl-F><Enter>");  // the buffer now holds "he" CR LF: recall stops at the CR
  EXPECT_EQ(ReadLineOf(40), "he");
  Type("abcdef<Esc><Ctrl-F><Enter>");  // characters erased in this line come back too
  EXPECT_EQ(ReadLineOf(40), "abcdef");
  Type("xy<Ctrl-F><Enter>");  // typing over the old text: the rest is recalled after it
  EXPECT_EQ(ReadLineOf(40), "xycdef");
}

TEST_F(LineEditorTest, TheLineHoldsAtMost126Characters) {
  Type(std::string(127, 'k') + "<Enter>");
  EXPECT_EQ(ReadLineOf(255).size(), 126u);
  EXPECT_EQ(host.beeps, 0);  // ignored without a sound
}

TEST_F(LineEditorTest, OneRowWindowIsBlankAfterEnterAndTypingWraps) {
  device::SetWindow(11, 1, 36, 1);
  Type(std::string(30, 'q'));
  host.At(next_frame_ + 1, [] {
    // While typing: the row went blank after the 26th character, the last 4 show.
    EXPECT_EQ(ScreenText(0, 10, 26), "qqqq" + std::string(22, ' '));
  });
  next_frame_ += 2;
  Type("<Enter>");
  EXPECT_EQ(ReadLineOf(25), std::string(25, 'q'));
  EXPECT_EQ(ScreenText(0, 10, 26), std::string(26, ' '));
  EXPECT_EQ(device::CursorColumn(), 1);
}

TEST_F(LineEditorTest, EraseEchoStopsAtTheWindowsLeftColumn) {
  device::SetWindow(5, 2, 8, 3);  // 4 columns, 2 rows
  Type("abcdef<Backspace><Backspace><Backspace>");
  std::string first_row;
  host.At(next_frame_ + 1, [&] { first_row = ScreenText(1, 4, 4); });
  next_frame_ += 2;
  Type("<Enter>");
  EXPECT_EQ(ReadLineOf(10), "abc");
  // "d" stayed on the first row although it left the line: the erase echo cannot go
  // back past the window's left column.
  EXPECT_EQ(first_row, "abcd");
}

TEST_F(LineEditorTest, NothingIsReadWhileAnIOResultIsPending) {
  device::SetIOResult(5);
  Type("abc<Enter>");
  EXPECT_EQ(ReadLineOf(10), "");
  device::AdvanceBy(device::TicksFromMilliseconds(500));
  EXPECT_TRUE(device::KeyPressed());  // the keys are left for later readers
  device::ReadIOResult();
}

}  // namespace
