// What a terminal too small for the screen is told: every word of it, on lines no wider
// than the terminal (its autowrap is off, so a longer line lost its end).
#include "host/terminal/size.h"

#include <gtest/gtest.h>

namespace {

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    text += (text.empty() ? "" : " ") + line;
  }
  return text;
}

TEST(TerminalSize, TheTooSmallMessageFitsItsTerminal) {
  host::TerminalPlace place;
  place.has_display = true;
  const std::string whole = Joined(host::TooSmallLines(200, 24, place));
  ASSERT_NE(whole.find("use a smaller font"), std::string::npos) << whole;
  for (int columns : {79, 60, 40, 24}) {
    const auto lines = host::TooSmallLines(columns, 24, place);
    for (const std::string& line : lines) EXPECT_LE(static_cast<int>(line.size()), columns) << line;
    std::string expected = whole;
    const std::string size = "this is 200 x 24.";
    expected.replace(expected.find(size), size.size(), "this is " + std::to_string(columns) + " x 24.");
    EXPECT_EQ(Joined(lines), expected) << columns;
  }
}

// A caller's screen can do without a row; the message ends with the key that ends the run.
TEST(TerminalSize, ACallersMessageSaysWhatItNeedsAndHowToLeave) {
  host::TerminalPlace place;
  place.least_rows = 24;
  place.leaving = "Ctrl-C ends the door.";
  const std::vector<std::string> lines = host::TooSmallLines(70, 24, place);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "kovapply needs 80 x 24; this is 70 x 24.");
  EXPECT_EQ(lines.back(), "Ctrl-C ends the door.");
}

}  // namespace
