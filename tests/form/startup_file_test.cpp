// APPLY.KOV as the program finds it at start, and the display of what it loaded.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "device/cp437.h"
#include "shell/menu_texts.h"
#include "tests/form/form_run.h"

namespace form_tests {
namespace {

using testing_support::MakeTempDirectory;
using testing_support::ReadFileText;
using testing_support::RunHeadless;

// A screen dump as 25 rows of 80 characters, and the attribute dump as 25 rows of bytes.
struct Screen {
  std::vector<std::u32string> text;
  std::vector<std::vector<int>> attributes;
};

Screen ReadScreen(const std::string& dir, const std::string& name) {
  Screen screen;
  const std::string text = ReadFileText(dir + "/" + name + ".txt");
  std::u32string row;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t c = device::DecodeUtf8(text, pos);
    if (c == U'\n') {
      screen.text.push_back(row);
      row.clear();
    } else {
      row += c;
    }
  }
  const std::string attributes = ReadFileText(dir + "/" + name + ".attrs");
  std::vector<int> values;
  for (size_t i = 0; i + 1 < attributes.size(); i += 2) {
    if (attributes[i] == '\n') {
      --i;
      screen.attributes.push_back(values);
      values.clear();
      continue;
    }
    values.push_back(std::stoi(attributes.substr(i, 2), nullptr, 16));
  }
  if (!values.empty()) screen.attributes.push_back(values);
  return screen;
}

// The form picture as the form entry draws it, before anything is typed.
const std::string kPictureScript = kOpenForm + "text:picture.txt attrs:picture.attrs";
// Menu item 2 after the start, then time for the expand.
const std::string kShowScript = "wait:60 Down wait:5 Enter wait:150 text:shown.txt attrs:shown.attrs";

// Writes a value as the display does: in the full-screen window, from (column, row),
// in white on black, running on into the next row at the right edge.
void Overlay(Screen& screen, int column, int row, const std::string& cp437) {
  int x = column - 1, y = row - 1;
  for (const char c : cp437) {
    screen.text[static_cast<size_t>(y)][static_cast<size_t>(x)] = device::Cp437ToUnicode(static_cast<uint8_t>(c));
    screen.attributes[static_cast<size_t>(y)][static_cast<size_t>(x)] = 0x0F;
    if (++x == 80) x = 0, ++y;
  }
}

struct Place {
  const char* field;
  int column, row;
};
constexpr Place kPlaces[] = {
    {"Handle", 11, 1},      {"Affils", 11, 2},      {"FirstName", 15, 3},   {"CurrentAge", 16, 4},
    {"Street", 20, 5},      {"Zipcode", 12, 6},     {"CountryCity", 19, 7}, {"DataPhone", 19, 8},
    {"VoicePhone", 20, 9},  {"IsSysop", 21, 11},    {"BbsName", 16, 12},    {"SysopName", 15, 13},
    {"CosysopName", 16, 14}, {"BbsPhone", 19, 15},  {"OnlineTime", 16, 16}, {"ModemSpeed", 16, 17},
    {"InGroup", 27, 19},    {"Groups", 18, 20},     {"Plans", 3, 22},       {"WhyAccept", 29, 23},
    {"Confirmed", 24, 25},
};

// The screen the display should show for a record: the picture with every field
// written over it (an answer always, as its one character; a text for its length).
Screen ExpectedDisplay(const Screen& picture, const std::vector<uint8_t>& record) {
  Screen expected = picture;
  for (const Place& place : kPlaces) {
    const std::string value = Spot(place.field).max_length == 0
                                  ? std::string(1, static_cast<char>(AnswerAt(record, place.field)))
                                  : TextAt(record, place.field);
    Overlay(expected, place.column, place.row, value);
  }
  return expected;
}

void ExpectSameScreen(const Screen& shown, const Screen& expected) {
  ASSERT_EQ(shown.text.size(), 25u);
  ASSERT_EQ(shown.attributes.size(), 25u);
  for (size_t row = 0; row < 25; ++row) {
    EXPECT_EQ(shown.text[row], expected.text[row]) << "row " << row + 1;
    EXPECT_EQ(shown.attributes[row], expected.attributes[row]) << "attributes of row " << row + 1;
  }
}

Screen PictureIn(const std::string& name) {
  const std::string dir = MakeTempDirectory(name + "-picture");
  const auto run = RunHeadless({"--keys", kPictureScript, "--max-frames", "400"}, dir);
  EXPECT_EQ(run.exit_code, 124) << run.standard_error;
  return ReadScreen(dir, "picture");
}

TEST(StartUpFile, NoneShowsAnEmptyForm) {
  const Screen picture = PictureIn("none");
  const std::string dir = MakeTempDirectory("start-none");
  const auto run = RunHeadless({"--keys", kShowScript, "--max-frames", "400"}, dir);
  EXPECT_EQ(run.exit_code, 124) << run.standard_error;
  // All zero: every dot of the picture stays, the answer cells are code 0 in white.
  ExpectSameScreen(ReadScreen(dir, "shown"), ExpectedDisplay(picture, std::vector<uint8_t>(kRecordSize, 0)));
  EXPECT_EQ(DirectoryEntries(dir), (std::vector<std::string>{"shown.attrs", "shown.txt"}));
}

// Files shorter than one record end the program at start with run-time error 100.
class ShortStartUpFile : public ::testing::TestWithParam<size_t> {};

TEST_P(ShortStartUpFile, EndsWithError100) {
  const std::string dir = MakeTempDirectory("start-short-" + std::to_string(GetParam()));
  const std::vector<uint8_t> bytes(GetParam(), 'A');
  WriteBytes(dir + "/APPLY.KOV", bytes);
  const auto run = RunHeadless({"--keys", "wait:100", "--dump-text", "final.txt"}, dir);
  EXPECT_EQ(run.exit_code, 100);
  EXPECT_TRUE(IsRunTimeErrorMessage(run.standard_output, 100)) << run.standard_output;
  // The menu never came up: its first item is nowhere on the last screen.
  const std::string first_item(shell::MenuItemText[0].view());
  EXPECT_EQ(ReadFileText(dir + "/final.txt").find(first_item), std::string::npos);
  EXPECT_EQ(ReadBytes(dir + "/APPLY.KOV"), bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortStartUpFile, ::testing::Values(0, 1, 521));

// A whole record, or more (the first record counts), or one with damaged length bytes:
// the display shows the record, lengths cut to their fields' maxima.
struct LoadCase {
  const char* name;
  std::vector<uint8_t> file;
  std::vector<uint8_t> shown;  // the record as the display should show it
};

std::vector<LoadCase> LoadCases() {
  const std::vector<uint8_t> record = MakeRecord({
      {"CreditLine", "ANOTHER CREDIT"}, {"Handle", "Zed Kool"},        {"Affils", "Void Crew"},
      {"FirstName", "Ren\x82"},         {"CurrentAge", "03-14-77"},     {"Street", "12 Nowhere Lane"},
      {"Zipcode", "1234 AB"},           {"CountryCity", "Nowhere / Oz"}, {"DataPhone", "+31-555-0101"},
      {"VoicePhone", "+31-555-010"},    {"IsSysop", "N"},               {"BbsName", "Left Over Board"},
      {"InGroup", "y"},                 {"Groups", "KOV"},              {"Plans", std::string(79, 'P') + "Q"},
      {"WhyAccept", "Because"},         {"Confirmed", "Y"},
  });
  std::vector<uint8_t> longer = record;
  longer.resize(600, 0xEE);
  std::vector<uint8_t> damaged = record;
  damaged[40] = 200;  // Handle: 200 for a field of 25
  damaged[390] = 255;  // Plans: 255 for a field of 80
  std::vector<uint8_t> damaged_shown = record;
  damaged_shown[40] = 25;
  damaged_shown[390] = 80;
  return {{"Exact", record, record}, {"Longer", longer, record}, {"DamagedLengths", damaged, damaged_shown}};
}

class LoadedFile : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadedFile, IsShownInWhite) {
  const LoadCase& c = GetParam();
  const Screen picture = PictureIn(c.name);
  const std::string dir = MakeTempDirectory(std::string("start-") + c.name);
  WriteBytes(dir + "/APPLY.KOV", c.file);
  const auto run = RunHeadless({"--keys", kShowScript, "--max-frames", "400"}, dir);
  EXPECT_EQ(run.exit_code, 124) << run.standard_error;
  ExpectSameScreen(ReadScreen(dir, "shown"), ExpectedDisplay(picture, c.shown));
  EXPECT_EQ(ReadBytes(dir + "/APPLY.KOV"), c.file) << "showing never writes the file";
}

INSTANTIATE_TEST_SUITE_P(Files, LoadedFile, ::testing::ValuesIn(LoadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The display shows the record in memory: right after a form answered no to both
// questions, the board block and Groups show their dots only.
TEST(Display, ShowsWhatTheFormJustStored) {
  const Screen picture = PictureIn("after-form");
  const std::string dir = MakeTempDirectory("display-after-form");
  Pass pass;
  pass.sysop_keys = {"N"};
  pass.group_keys = {"n"};
  const std::string script =
      kOpenForm + PassScript(pass) + "wait:10 x wait:10 Down wait:5 Enter wait:150 text:shown.txt attrs:shown.attrs";
  const auto run = RunHeadless({"--keys", script, "--max-frames", "3000"}, dir);
  EXPECT_EQ(run.exit_code, 124) << run.standard_error;
  const std::vector<uint8_t> saved = ReadBytes(dir + "/APPLY.KOV");
  ASSERT_EQ(saved.size(), kRecordSize);
  EXPECT_EQ(LengthAt(saved, "BbsName"), 0);
  ExpectSameScreen(ReadScreen(dir, "shown"), ExpectedDisplay(picture, saved));
}

// The load opens the file for reading and writing, as DOS does: a file with the read-only
// attribute is not opened (the display shows an empty form, for root too); a file on a
// write-protected disk is (its record shows, and a save fails with 150).
TEST(StartUpFile, OpensTheFileAsDosDoes) {
  const Screen picture = PictureIn("dos-open");
  const std::vector<uint8_t> record = MakeRecord({{"Handle", "Zed Kool"}, {"Plans", "To stay"}, {"Confirmed", "Y"}});
  const std::string dumps = MakeTempDirectory("dos-open-dumps");
  const std::string show = "wait:60 Down wait:5 Enter wait:150 text:" + dumps + "/shown.txt attrs:" + dumps +
                           "/shown.attrs";

  const std::string read_only = MakeTempDirectory("dos-open-read-only");
  WriteBytes(read_only + "/APPLY.KOV", record);
  ::chmod((read_only + "/APPLY.KOV").c_str(), 0444);
  EXPECT_EQ(RunHeadless({"--keys", show, "--max-frames", "400"}, read_only).exit_code, 124);
  ExpectSameScreen(ReadScreen(dumps, "shown"), ExpectedDisplay(picture, std::vector<uint8_t>(kRecordSize, 0)));

  const std::string protected_disk = MakeTempDirectory("dos-open-protected");
  if (::mount("kovtmp", protected_disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a file system here (needs root): " << std::strerror(errno);
  WriteBytes(protected_disk + "/APPLY.KOV", record);
  const bool remounted = ::mount(nullptr, protected_disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  const auto shown = RunHeadless({"--keys", show, "--max-frames", "400"}, protected_disk);
  const auto saved = RunHeadless({"--keys", FormScript({Pass{}}), "--max-frames", "30000"}, protected_disk);
  const std::vector<uint8_t> after = ReadBytes(protected_disk + "/APPLY.KOV");
  ::umount(protected_disk.c_str());
  ASSERT_TRUE(remounted) << std::strerror(errno);
  EXPECT_EQ(shown.exit_code, 124) << shown.standard_error;
  ExpectSameScreen(ReadScreen(dumps, "shown"), ExpectedDisplay(picture, record));
  EXPECT_EQ(saved.exit_code, 150) << saved.standard_output;
  EXPECT_TRUE(IsRunTimeErrorMessage(saved.standard_output, 150)) << saved.standard_output;
  EXPECT_EQ(after, record);
}

// After a longer file, the next save leaves exactly one record.
TEST(StartUpFile, LongerFileIsCutToOneRecordBySaving) {
  const std::string dir = MakeTempDirectory("start-600-save");
  WriteBytes(dir + "/APPLY.KOV", std::vector<uint8_t>(600, 'A'));
  const auto run = RunHeadless({"--keys", FormScript({Pass{}}), "--max-frames", "30000"}, dir);
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  const std::vector<uint8_t> saved = ReadBytes(dir + "/APPLY.KOV");
  ASSERT_EQ(saved.size(), kRecordSize);
  EXPECT_EQ(TextAt(saved, "Handle"), "Zed Kool");
}

}  // namespace
}  // namespace form_tests
