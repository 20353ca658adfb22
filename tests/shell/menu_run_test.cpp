// The menu through the headless binary: start, items, keys, exit codes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "device/cp437.h"
#include "tests/support/dumps.h"
#include "tests/support/run_headless.h"

namespace {

using testing_support::DumpColumns;
using testing_support::DumpLines;
using testing_support::Repeat;
using testing_support::MakeTempDirectory;
using testing_support::ReadFileText;
using testing_support::RunHeadless;




// Each test gets its own directory, runs the headless binary there and judges it from outside, by
// exit code, standard error and the dump files it leaves. The codes are kept apart: 0 for leaving
// through the menu, 124 for reaching the frame limit, 2 for a rejected command line.
TEST(MenuRun, StartsIntoTheMenuAndTheFifthItemEndsWithZero) {
  const std::string dir = MakeTempDirectory("menu-exit");
  // Both dumps are taken before the first Down, so they show the first item highlighted. The frame
  // limit keeps a missed Enter from hanging the test: the run would then end with 124, not 0.
  const auto result = RunHeadless({"--keys", "wait:100 text:m.txt attrs:m.att Down Down Down Down Enter wait:20",
                                   "--max-frames", "20000"},
                                  dir);
  EXPECT_EQ(result.exit_code, 0) << result.standard_error;
  const auto text = DumpLines(ReadFileText(dir + "/m.txt"));
  const auto attrs = DumpLines(ReadFileText(dir + "/m.att"));
  ASSERT_EQ(text.size(), 25u);
  ASSERT_EQ(attrs.size(), 25u);
  EXPECT_EQ(DumpColumns(text[12], 27, 26), "     APPLY F0R \"KOV\"      ");
  EXPECT_EQ(DumpColumns(text[16], 27, 26), "     GET THE FUCK OUT!    ");
  // Two hex digits stand for one cell, so column 27 starts at 27 * 2 = 54 and 26 cells take 52
  // digits.
  EXPECT_EQ(attrs[12].substr(54, 52), Repeat("2A", 26));
  EXPECT_EQ(attrs[13].substr(54, 52), Repeat("07", 26));
}

TEST(MenuRun, MaxFramesEndsTheRunWith124) {
  const std::string dir = MakeTempDirectory("menu-max");
  const auto result = RunHeadless({"--max-frames", "50", "--dump-text", "end.txt"}, dir);
  EXPECT_EQ(result.exit_code, 124);
  EXPECT_NE(result.standard_error.find("50 frames"), std::string::npos);
  // The closing dump must be complete even when the limit cuts the run short.
  EXPECT_EQ(DumpLines(ReadFileText(dir + "/end.txt")).size(), 25u);
}

TEST(MenuRun, BadScriptsAndOptionsStopBeforeTheRun) {
  const std::string dir = MakeTempDirectory("menu-bad");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // Positions count characters from 1: in "Enter Bogus" the first word takes 1 to 5 and the space
  // 6, so Bogus starts at 7.
  const Case cases[] = {
      {{"--keys", "Enter Bogus"}, "'Bogus' at position 7"},
      {{"--keys", "wait:x"}, "'wait:x' at position 1"},
      {{"--keys", "\"open"}, "unterminated"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--max-frames", "0"}, "--max-frames"},
      {{"--dump-text", "/nonexistent-dir/x.txt"}, "cannot write /nonexistent-dir/x.txt: No such file or directory"},
      {{"--screenshot", "/nonexistent-dir/x.png"}, "cannot write /nonexistent-dir/x.png: No such file or directory"},
      {{"--wav", "/nonexistent-dir/x.wav"}, "cannot write /nonexistent-dir/x.wav: No such file or directory"},
  };
  for (const Case& c : cases) {
    const auto result = RunHeadless(c.arguments, dir);
    EXPECT_EQ(result.exit_code, 2) << c.message;
    EXPECT_NE(result.standard_error.find(c.message), std::string::npos) << result.standard_error;
  }
}

}  // namespace
