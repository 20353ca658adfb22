// The whole form driven headless through the binary; APPLY.KOV checked field by field.
#include <gtest/gtest.h>

#include "tests/form/form_run.h"

namespace form_tests {
namespace {

using testing_support::MakeTempDirectory;
using testing_support::RunHeadless;

constexpr char kCredit[] = "KOV APPLY (C) 1995 BY QUiLLi0N/KOV!";

struct FormCase {
  const char* name;
  std::vector<Pass> passes;
  // Fields whose stored text or answer differs from the last pass's typing; the others
  // are checked against what the last pass typed.
  std::vector<std::pair<std::string, std::string>> expected;
};

Pass NoToBoth() {
  Pass pass;
  pass.sysop_keys = {"N"};
  pass.group_keys = {"n"};
  return pass;
}

Pass Rejected(const char* key) {
  Pass pass;
  pass.personal = {"First Try", "Old Crew", "Someone", "01-01-70", "Old Street 99", "9999 ZZ", "Far / Away",
                   "+31-555-0999", "+31-555-099"};
  pass.board = {"Old Board Name Is Longer", "Old Sysop", "Old Cosysop", "+31-555-0888", "all day", "2400"};
  pass.groups = "Older Group With A Long Name";
  pass.plans = "Plans from the first pass, longer than the second";
  pass.why_accept = "First reason";
  pass.confirm_key = key;
  return pass;
}

std::vector<FormCase> Cases() {
  Pass over_long;
  over_long.personal[0] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";  // 30 typed, 25 kept
  over_long.plans = std::string(80, 'p').replace(0, 10, "0123456789");
  Pass empty_lines;
  empty_lines.personal[1] = "";
  empty_lines.why_accept = "";
  Pass accented;
  accented.personal[2] = "Ren\xC3\xA9 M\xC3\xBCller";  // René Müller, UTF-8 in the script
  accented.board[0] = "Stra\xC3\x9F" "e \xC3\xB1 \xC2\xA3\xE2\x82\xAC";  // ß ñ £, and € with no code: ignored
  Pass x_then_yes;
  x_then_yes.sysop_keys = {"x", "Y"};
  x_then_yes.group_keys = {"1", "N"};
  Pass second = NoToBoth();
  second.personal[0] = "Second";
  Pass up_restart = Rejected("Up");
  return {
      {"EveryFieldFilled", {Pass{}}, {}},
      {"NoToBothQuestions", {NoToBoth()}, {{"BbsName", ""}, {"SysopName", ""}, {"CosysopName", ""},
                                           {"BbsPhone", ""}, {"OnlineTime", ""}, {"ModemSpeed", ""},
                                           {"Groups", ""}}},
      {"WrongKeyThenYes", {x_then_yes}, {{"Groups", ""}}},
      {"OverLongHandleAndFullPlans", {over_long}, {{"Handle", "ABCDEFGHIJKLMNOPQRSTUVWXY"}}},
      {"EmptyLines", {empty_lines}, {}},
      {"NonAsciiAsCodePage437", {accented}, {{"FirstName", "Ren\x82 M\x81ller"}, {"BbsName", "Stra\xE1" "e \xA4 \x9C"}}},
      {"NoAtTheEndAsksAgain", {Rejected("n"), second}, {{"BbsName", ""}, {"SysopName", ""}, {"CosysopName", ""},
                                                        {"BbsPhone", ""}, {"OnlineTime", ""}, {"ModemSpeed", ""},
                                                        {"Groups", ""}}},
      // Up gives 0 (a restart) and then its scan code, which the next line input drops.
      {"ExtendedKeyAtTheEndAsksAgain", {up_restart, Pass{}}, {}},
  };
}

// What the last pass typed, field by field, as the record should hold it.
std::vector<std::pair<std::string, std::string>> Typed(const Pass& pass) {
  static const char* const kPersonal[] = {"Handle", "Affils", "FirstName", "CurrentAge", "Street",
                                          "Zipcode", "CountryCity", "DataPhone", "VoicePhone"};
  static const char* const kBoard[] = {"BbsName", "SysopName", "CosysopName", "BbsPhone", "OnlineTime", "ModemSpeed"};
  std::vector<std::pair<std::string, std::string>> typed;
  for (size_t i = 0; i < 9; ++i) typed.emplace_back(kPersonal[i], pass.personal[i]);
  typed.emplace_back("IsSysop", pass.sysop_keys.back());
  for (size_t i = 0; i < 6; ++i) typed.emplace_back(kBoard[i], pass.board[i]);
  typed.emplace_back("InGroup", pass.group_keys.back());
  typed.emplace_back("Groups", pass.groups);
  typed.emplace_back("Plans", pass.plans);
  typed.emplace_back("WhyAccept", pass.why_accept);
  typed.emplace_back("Confirmed", pass.confirm_key);
  return typed;
}

class FormEntry : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormEntry, StoresTheAnswers) {
  const FormCase& c = GetParam();
  const std::string dir = MakeTempDirectory(std::string("form-") + c.name);
  const auto run = RunHeadless({"--keys", FormScript(c.passes), "--max-frames", "30000"}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  const std::vector<uint8_t> record = ReadBytes(dir + "/APPLY.KOV");
  ASSERT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(LengthAt(record, "CreditLine"), 35);
  EXPECT_EQ(TextAt(record, "CreditLine"), kCredit);

  auto expected = Typed(c.passes.back());
  for (auto& [field, value] : expected)
    for (const auto& [other, override_value] : c.expected)
      if (field == other) value = override_value;
  for (const auto& [field, value] : expected) {
    if (Spot(field).max_length == 0) {
      EXPECT_EQ(AnswerAt(record, field), static_cast<uint8_t>(value.at(0))) << field;
    } else {
      EXPECT_EQ(TextAt(record, field), value) << field;
      EXPECT_EQ(LengthAt(record, field), value.size()) << field;
    }
  }
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

INSTANTIATE_TEST_SUITE_P(Scripts, FormEntry, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the applicant sees: the wrong key stays in the cell until the next one replaces it;
// an over-long line shows its last part while typing and its first 25 characters after.
TEST(FormEntryScreen, EchoesAsTyped) {
  const std::string dir = MakeTempDirectory("form-screen");
  const std::string script = kOpenForm + "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234\" text:typing.txt Enter text:entered.txt " +
                             Line("") + Line("") + Line("") + Line("") + Line("") + Line("") + Line("") + Line("") +
                             "x text:wrong.txt Y text:right.txt";
  const auto run = RunHeadless({"--keys", script, "--max-frames", "2000"}, dir);
  EXPECT_EQ(run.exit_code, 124) << run.standard_error;
  const auto row = [&](const std::string& dump, int number) {
    std::string text = testing_support::ReadFileText(dir + "/" + dump);
    size_t start = 0;
    for (int i = 1; i < number; ++i) start = text.find('\n', start) + 1;
    return text.substr(start, text.find('\n', start) - start);
  };
  // Columns 11 to 36: after 26 characters the row went blank; the last 4 show.
  EXPECT_EQ(row("typing.txt", 1).substr(10, 26), "1234                      ");
  EXPECT_EQ(row("entered.txt", 1).substr(10, 26), "ABCDEFGHIJKLMNOPQRSTUVWXY ");
  EXPECT_EQ(row("wrong.txt", 11).substr(20, 1), "x");
  EXPECT_EQ(row("right.txt", 11).substr(20, 1), "Y");
}

// Bytes past a text's length keep what the load left there, in every text field, the
// credit line included (its 35 characters leave 4 of 39).
TEST(FormEntrySave, BytesPastATextKeepWhatTheLoadLeft) {
  const std::string dir = MakeTempDirectory("form-tails");
  WriteBytes(dir + "/APPLY.KOV", std::vector<uint8_t>(kRecordSize, 0xEE));
  Pass pass;
  pass.sysop_keys = {"n"};  // the board fields stay empty: all of each is tail
  const auto run = RunHeadless({"--keys", FormScript({pass}), "--max-frames", "30000"}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  const std::vector<uint8_t> record = ReadBytes(dir + "/APPLY.KOV");
  ASSERT_EQ(record.size(), kRecordSize);
  for (const FieldSpot& spot : kSpots) {
    if (spot.max_length == 0) continue;
    const size_t length = record[spot.offset];
    ASSERT_LE(length, spot.max_length) << spot.name;
    for (size_t i = spot.offset + 1 + length; i <= spot.offset + spot.max_length; ++i)
      EXPECT_EQ(record[i], 0xEE) << spot.name << ", byte " << i;
  }
}

// The record reaches the file only after the key that closes the saved notice.
TEST(FormEntrySave, WaitsForTheNoticeKey) {
  const std::string dir = MakeTempDirectory("form-notice");
  const std::vector<uint8_t> earlier = MakeRecord({{"Handle", "Earlier"}, {"Confirmed", "Y"}});
  WriteBytes(dir + "/APPLY.KOV", earlier);
  const auto run = RunHeadless({"--keys", kOpenForm + PassScript(Pass{}), "--max-frames", "3000"}, dir);
  EXPECT_EQ(run.exit_code, 124) << run.standard_error;
  EXPECT_EQ(ReadBytes(dir + "/APPLY.KOV"), earlier);
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

// Ctrl-Break while typing ends the whole program and leaves the earlier file as it was.
TEST(FormEntryBreak, LeavesTheFileAlone) {
  const std::string dir = MakeTempDirectory("form-break");
  const std::vector<uint8_t> earlier = MakeRecord({{"Handle", "Earlier"}, {"Confirmed", "Y"}});
  WriteBytes(dir + "/APPLY.KOV", earlier);
  const auto run = RunHeadless({"--keys", kOpenForm + "\"New Handle\" Enter \"Half\" Ctrl-Break", "--max-frames",
                                "5000"}, dir);
  EXPECT_EQ(run.exit_code, 255) << run.standard_error;
  EXPECT_EQ(ReadBytes(dir + "/APPLY.KOV"), earlier);
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

}  // namespace
}  // namespace form_tests
