// Menu item 3 through the headless binary: the roster glides in, scrolls to its end,
// closes, and leaves the menu as it was; a second visit finds the list where it was left.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/dumps.h"
#include "tests/support/run_headless.h"

namespace {

using testing_support::DumpLines;
using testing_support::Repeat;
using testing_support::MakeTempDirectory;
using testing_support::ReadFileText;
using testing_support::RunHeadless;



bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RosterRun, GlidesInScrollsToTheEndAndKeepsItsKeysFromTheMenu) {
  const std::string dir = MakeTempDirectory("roster-run");
  // Item 3 is two Downs from the first item. Inside the viewer Down, Down and x are taken
  // by its own handler; had they reached the BIOS buffer, the menu's highlight would have
  // moved to item 5 and the Enter after the visit would have ended the program.
  const std::string script =
      "wait:100 Down Down Enter wait:160 text:top.txt attrs:top.att "
      "hold:Down:400 text:end.txt Down Down x Esc wait:300 text:menu.txt "
      "Enter wait:300 text:again.txt Esc wait:300 Down Down Enter wait:50";
  const auto result = RunHeadless({"--keys", script, "--max-frames", "20000"}, dir);
  EXPECT_EQ(result.exit_code, 0) << result.standard_error;

  const auto top = DumpLines(ReadFileText(dir + "/top.txt"));
  const auto top_attributes = DumpLines(ReadFileText(dir + "/top.att"));
  ASSERT_EQ(top.size(), 25u);
  ASSERT_EQ(top_attributes.size(), 25u);
  EXPECT_EQ(top[0].substr(26, 23), "[PGUP & PGDN T0 SCR0LL]");
  EXPECT_EQ(top[7].substr(0, 13), "   PRESiDENT ");
  // The header's text dark grey; a label's first letter white, its second light grey.
  EXPECT_EQ(top_attributes[0].substr(52, 46), Repeat("08", 23));
  EXPECT_EQ(top_attributes[7].substr(6, 4), "0F07");

  // Held Down runs to the end: entries 95 to 119 on screen, the footer on the bottom row.
  const auto end = DumpLines(ReadFileText(dir + "/end.txt"));
  ASSERT_EQ(end.size(), 25u);
  EXPECT_TRUE(Contains(end[24], "[THAT iS A L0NG WAY UP]")) << end[24];
  EXPECT_EQ(end[0].find_first_not_of(' '), std::string::npos);

  // From the end each glide takes 281 frames; then the menu is back.
  const std::string menu = ReadFileText(dir + "/menu.txt");
  EXPECT_TRUE(Contains(menu, "K N I G H T S  O F  V O I D"));
  EXPECT_FALSE(Contains(menu, "SCR0LL"));
  EXPECT_FALSE(Contains(menu, "L0NG WAY UP"));

  // The second visit glides straight to the end where the first one left the list.
  const auto again = DumpLines(ReadFileText(dir + "/again.txt"));
  ASSERT_EQ(again.size(), 25u);
  EXPECT_TRUE(Contains(again[24], "[THAT iS A L0NG WAY UP]")) << again[24];
}

TEST(RosterRun, EnterDuringTheGlideIn) {
  struct Case {
    const char* name;
    std::string keys;  // after the menu has opened item 3
    bool viewer_open;  // at the dump, well after the glide in would have ended
  };
  const Case cases[] = {
      {"pressed and released while gliding: lost", "wait:40 Enter wait:200", true},
      {"held until the glide has ended: closes the viewer", "wait:100 hold:Enter:80 wait:250", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = MakeTempDirectory("roster-enter");
    const auto result = RunHeadless(
        {"--keys", "wait:100 Down Down Enter " + c.keys + " text:shown.txt", "--max-frames", "2000"}, dir);
    EXPECT_EQ(result.exit_code, 124) << result.standard_error;  // the run ends at --max-frames
    const std::string shown = ReadFileText(dir + "/shown.txt");
    EXPECT_EQ(Contains(shown, "[PGUP & PGDN T0 SCR0LL]"), c.viewer_open) << shown;
    EXPECT_EQ(Contains(shown, "K N I G H T S  O F  V O I D"), !c.viewer_open) << shown;
  }
}

}  // namespace
