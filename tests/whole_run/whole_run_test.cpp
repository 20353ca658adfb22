// The whole run through the headless binary: start, every menu item, the end sequence and
// the ways out.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/cp437.h"
#include "host/capture/wav_writer.h"
#include "tests/support/run_headless.h"

namespace {

using testing_support::MakeTempDirectory;
using testing_support::ReadFileText;
using testing_support::RunHeadless;

// A dump line as code page 437 codes, one a column.
std::vector<int> Codes(const std::string& line) {
  std::vector<int> codes;
  for (size_t pos = 0; pos < line.size();) {
    const char32_t c = device::DecodeUtf8(line, pos);
    codes.push_back(c == U' ' ? 0x20 : device::UnicodeToCp437(c));
  }
  return codes;
}

std::vector<std::string> Rows(const std::string& path) {
  std::vector<std::string> rows;
  std::istringstream in(ReadFileText(path));
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// Columns [first, first + count) of a text dump row (0-based), as code page 437 bytes.
std::string Cells(const std::vector<std::string>& rows, int row, int first, int count) {
  std::string out;
  const std::vector<int> codes = Codes(rows.at(static_cast<size_t>(row)));
  for (int c = first; c < first + count; ++c) out += static_cast<char>(codes.at(static_cast<size_t>(c)));
  return out;
}

std::string Field(const std::string& record, int offset) {
  return record.substr(static_cast<size_t>(offset) + 1, static_cast<uint8_t>(record[static_cast<size_t>(offset)]));
}

TEST(WholeRun, EveryItemThenTheEndSequence) {
  const std::string dir = MakeTempDirectory("whole-run");
  std::string form;
  for (const char* value : {"Zed", "None", "Pat", "01-02-75", "Main St 1", "12345", "Oslo", "555-0101",
                            "555-0102"})
    form += std::string("\"") + value + "\" Enter ";
  form += "y ";
  for (const char* value : {"The Pit", "Zed", "Nobody", "555-0199", "24h", "14400"})
    form += std::string("\"") + value + "\" Enter ";
  form += "Y \"Void Crew\" Enter \"Coding\" Enter \"Because\" Enter y wait:10 text:saved.txt Space ";
  const std::string script =
      "wait:60 text:menu.txt Enter wait:30 " + form +
      "wait:10 Down Enter wait:40 text:display.txt Space wait:10 "
      "Down Enter wait:320 text:roster.txt Esc wait:320 "
      "Down Enter wait:40 text:help1.txt PgDn text:help2.txt Enter wait:10 "
      "Down hold:Enter:0 wait:40 text:banner.txt attrs:banner.att Space wait:3 text:collapse.txt";
  const auto result = RunHeadless({"--keys", script, "--max-frames", "30000"}, dir);
  ASSERT_EQ(result.exit_code, 0) << result.standard_error;

  const auto menu = Rows(dir + "/menu.txt");
  EXPECT_EQ(Cells(menu, 12, 27, 26), "     APPLY F0R \"KOV\"      ");
  const auto saved = Rows(dir + "/saved.txt");
  EXPECT_EQ(Cells(saved, 9, 28, 24), ".oO OK\xEE S0 Y0UR D0N\xEE Oo.");
  EXPECT_EQ(Cells(Rows(dir + "/display.txt"), 0, 10, 3), "Zed");
  EXPECT_NE(Rows(dir + "/roster.txt")[0].find("[PGUP & PGDN T0 SCR0LL]"), std::string::npos);
  EXPECT_EQ(Cells(Rows(dir + "/help1.txt"), 2, 18, 40), "DAMN..... THiS APPLY iS N0T HARD iS iT??");
  EXPECT_EQ(Cells(Rows(dir + "/help2.txt"), 2, 18, 40), "HUH D0 Y0U NEED M0RE HELP THAN THAT...??");

  // The banner bounces along row 1 in dark grey, in the adapter's own font.
  const auto banner = Rows(dir + "/banner.txt");
  EXPECT_NE(banner[0].find("C0DED BY QUiLLi0N!"), std::string::npos) << banner[0];
  const auto banner_attrs = Rows(dir + "/banner.att");
  EXPECT_NE(banner_attrs[0].find("08080808"), std::string::npos);
  // After the rules and the collapse, the top rule stands on the middle row.
  const auto collapse = Rows(dir + "/collapse.txt");
  EXPECT_EQ(Cells(collapse, 12, 0, 80), std::string(80, '\xC4'));
  EXPECT_EQ(Cells(collapse, 0, 0, 80), std::string(80, ' '));

  const std::string record = ReadFileText(dir + "/APPLY.KOV");
  ASSERT_EQ(record.size(), 522u);
  EXPECT_EQ(record[0], 35);
  EXPECT_EQ(Field(record, 40), "Zed");
  EXPECT_EQ(Field(record, 213), "The Pit");
  EXPECT_EQ(record[212], 'y');
  EXPECT_EQ(record[345], 'Y');
  EXPECT_EQ(Field(record, 346), "Void Crew");
  EXPECT_EQ(Field(record, 471), "Because");
  EXPECT_EQ(record[521], 'y');
}

TEST(WholeRun, EnterStillHeldEndsTheBannerAtOnce) {
  const std::string dir = MakeTempDirectory("held-enter");
  // The scripted Enter is down for two frames: the banner sees its make code at its first
  // frame, draws once at column 3 and goes; the rules follow without waiting.
  const auto result = RunHeadless({"--keys", "wait:60 Down Down Down Down Enter text:end.txt",
                                   "--max-frames", "3000"},
                                  dir);
  EXPECT_EQ(result.exit_code, 0);
  const auto end = Rows(dir + "/end.txt");
  // Four frames later the collapse has run and waits its 100 ms: the rule of row 1 stands
  // whole on the middle row, and nothing of the banner is left.
  EXPECT_EQ(Cells(end, 12, 0, 80), std::string(80, '\xC4'));
  for (int row = 0; row < 25; ++row) {
    if (row == 12) continue;
    EXPECT_EQ(Cells(end, row, 0, 80), std::string(80, ' ')) << row;
  }
}

TEST(WholeRun, ShortFileEndsBeforeTheModeSetAndTheMusic) {
  const std::string dir = MakeTempDirectory("short-file");
  std::ofstream(dir + "/APPLY.KOV").close();
  const auto result = RunHeadless({"--wav", "run.wav", "--dump-text", "end.txt", "--max-frames", "3000"}, dir);
  EXPECT_EQ(result.exit_code, 100);
  EXPECT_TRUE(result.standard_output.starts_with("Runtime error 100 at ")) << result.standard_output;
  EXPECT_TRUE(result.standard_output.ends_with(".\r\n"));
  // The squashed DOS prompt is still there: no mode set, no menu.
  EXPECT_NE(ReadFileText(dir + "/end.txt").find("C:\\KOV>KOVAPPLY"), std::string::npos);
  // No tune started: the audio is silence.
  const std::string wav = ReadFileText(dir + "/run.wav");
  ASSERT_GE(wav.size(), host::kWavHeaderBytes);
  EXPECT_EQ(wav.find_first_not_of('\0', host::kWavHeaderBytes), std::string::npos);
}

TEST(WholeRun, VersionLineOnlyWithTheSwitchLast) {
  const std::string dir = MakeTempDirectory("version");
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"/#"}, true}, {{"x", "/#"}, true}, {{"/#", "x"}, false}, {{"/#x"}, false}, {{}, false}};
  for (const auto& [arguments, shown] : cases) {
    std::vector<std::string> all = {"--max-frames", "3", "--dump-text", "start.txt"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto result = RunHeadless(all, dir);
    EXPECT_EQ(result.exit_code, 124);
    const bool found = ReadFileText(dir + "/start.txt").find("- KOVPLAY") != std::string::npos;
    EXPECT_EQ(found, shown) << ::testing::PrintToString(arguments);
  }
}

TEST(WholeRun, CtrlBreakInTheMenuEndsWith255) {
  const std::string dir = MakeTempDirectory("break");
  const auto result = RunHeadless({"--keys", "wait:60 Ctrl-Break wait:10", "--max-frames", "3000"}, dir);
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_TRUE(result.standard_output.empty());
}

}  // namespace
