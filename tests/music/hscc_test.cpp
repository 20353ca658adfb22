// The score compiler: a good score becomes a module; a score that breaks a rule of
// the format stops the build with the file and line of the fault.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/music/music_helpers.h"

namespace {

struct Line {
  int number;  // 1-based line of the score to replace, 0 for none
  std::string text;
};

// A one-pattern score: its lines are numbered so that cases can replace one.
std::vector<std::string> GoodScore() {
  std::vector<std::string> lines = {
      "size 2739",                                               // 1
      "instrument 0 beep   # a plain sine",                      // 2
      "  mod mult=1 tl=20 ar=15 dr=4 sl=4 rr=6 eg=1",            // 3
      "  car mult=1 tl=0 ar=15 dr=4 sl=4 rr=6 eg=1",             // 4
      "  voice fb=3 con=fm fine=0",                              // 5
      "order 0 loop",                                            // 6
      "pattern 0",                                               // 7
  };
  for (int row = 0; row < 64; ++row) {                           // 8 to 71
    char text[160];
    std::snprintf(text, sizeof text, "%02d | %s | ... | ... | ... | ... | ... | ... | ... | ...", row,
                  row == 0 ? "@beep" : row % 8 == 1 ? "C#4 C2" : "...");
    lines.push_back(text);
  }
  return lines;
}

struct Result {
  int status;
  std::string output;
};

Result Compile(const std::vector<std::string>& lines, const std::string& dir) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/t.score") << [&] {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }();
  const std::string command = std::string(HSCC_BINARY) + " --cpp " + dir + "/t.cpp --hsc-dir " + dir + " Test=" + dir +
                              "/t.score 2>" + dir + "/err.txt";
  const int status = std::system(command.c_str());
  std::stringstream err;
  err << std::ifstream(dir + "/err.txt").rdbuf();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err.str()};
}

class HsccTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir = music_testing::TempPath("hscc");
};

TEST_F(HsccTest, AGoodScoreBecomesAModuleAndASourceFile) {
  ASSERT_EQ(Compile(GoodScore(), dir).status, 0);
  EXPECT_EQ(std::filesystem::file_size(dir + "/test.hsc"), 2739u);
  std::stringstream cpp;
  cpp << std::ifstream(dir + "/t.cpp").rdbuf();
  EXPECT_NE(cpp.str().find("generated; do not edit"), std::string::npos);
  EXPECT_NE(cpp.str().find("const Tune Test = "), std::string::npos);
  // Instrument bytes: carrier 20h first, the modulator's key-scale bits as stored.
  std::ifstream hsc(dir + "/test.hsc", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(hsc)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes[0], 0x21);
  EXPECT_EQ(bytes[3], 20);
  EXPECT_EQ(bytes[8], 3 << 1);
  EXPECT_EQ(bytes[1536], 0);     // order: pattern 0
  EXPECT_EQ(bytes[1537], 0xFF);  // then back to the start
  EXPECT_EQ(bytes[1587], 0x80);  // row 0, channel 1: set instrument 0
  EXPECT_EQ(bytes[1587 + 18], 4 * 12 + 1 + 1);  // row 1: C#4
  EXPECT_EQ(bytes[1587 + 19], 0xC2);
}

TEST_F(HsccTest, FaultsNameTheFileAndLine) {
  struct Case {
    Line change;
    std::string message;
  };
  const Case cases[] = {
      {{1, "size 20020"}, ":1: the module comes out at 2739 bytes, not 20020"},
      {{3, "  mod mult=1 tl=64"}, ":3: tl must be 0 to 63"},
      {{5, "  voice con=am"}, ":5: con must be fm or add"},
      {{6, "order 0"}, ":6: the order list must end in \"loop\" or \"jump N\""},
      {{6, "order 0 1 loop"}, ":6: order position 1 names pattern 1, but the tune has 1 patterns"},
      {{6, "order 0 0 jump 1"}, ":6: jump 1 is not below the pattern count 1"},
      {{6, "order 0 jump 1"}, ":6: a jump must go back to an earlier order position"},
      {{9, "01 | H-4 .. | ... | ... | ... | ... | ... | ... | ... | ..."}, ":9: channel 1: \"H-4\" is not a note"},
      {{9, "01 | ... | ... | C-4 F1 | ... | ... | ... | ... | ... | ..."}, ":9: channel 3: speed change"},
      {{9, "01 | ... | ... | ... | ... | C-4 05 | ... | ... | ... | ..."}, ":9: channel 5: drum mode"},
      {{9, "01 | ... | ... | ... | ... | ... | ... | ... | ... | @nope"}, ":9: channel 9: no instrument named \"nope\""},
      {{9, "01 | ... | ... | ... | ... | ... | ... | ... | ..."}, ":9: a row is a row number and 9 cells"},
      {{9, "02 | ... | ... | ... | ... | ... | ... | ... | ... | ..."}, ":9: row 02 where row 1 belongs"},
      {{71, ""}, ": pattern 0 has 63 rows, not 64"},
      {{7, "pattern 1"}, ":7: pattern 1 out of sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto lines = GoodScore();
    lines[static_cast<size_t>(c.change.number - 1)] = c.change.text;
    const Result result = Compile(lines, dir);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.output.find(dir + "/t.score"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  }
}

TEST(Scores, TheTunesSourcesAreWhatTheBuildCompiled) {
  // The committed scores compile on their own with the sizes the program needs.
  const std::string dir = music_testing::TempPath("scores");
  std::filesystem::create_directories(dir);
  const std::string command = std::string(HSCC_BINARY) + " --cpp " + dir + "/t.cpp --hsc-dir " + dir +
                              " Tune1=" + TUNE_SCORE_DIR + "/tune1.score Tune2=" + TUNE_SCORE_DIR + "/tune2.score";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(std::filesystem::file_size(dir + "/tune1.hsc"), 20020u);
  EXPECT_EQ(std::filesystem::file_size(dir + "/tune2.hsc"), 14259u);
  std::filesystem::remove_all(dir);
}

}  // namespace
