// Saves that fail: the earlier APPLY.KOV stays as it was, no temporary file is left,
// and the program ends after the saved notice with the failed step's code.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "tests/form/form_run.h"

namespace form_tests {
namespace {

using testing_support::MakeTempDirectory;

const std::vector<uint8_t> kEarlier = MakeRecord({{"Handle", "Earlier Applicant"}, {"Confirmed", "Y"}});

// The form filled in once; the run ends at the save.
std::vector<std::string> SaveArguments() { return {"--keys", FormScript({Pass{}}), "--max-frames", "30000"}; }

void ExpectRunTimeError(const testing_support::RunResult& run, int code) {
  EXPECT_EQ(run.exit_code, code) << run.standard_error;
  char pattern[64];
  std::snprintf(pattern, sizeof pattern, "Runtime error %03d at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n", code);
  EXPECT_TRUE(std::regex_match(run.standard_output, std::regex(pattern))) << run.standard_output;
}

testing_support::RunResult RunUnprivileged(const std::string& dir) {
  auto run = RunLimited(SaveArguments(), dir, {.unprivileged = true});
  if (run.exit_code == kCannotDropPrivileges)
    ADD_FAILURE() << "running as root and cannot switch to an unprivileged user to make mode bits count";
  return run;
}

TEST(SaveFault, ReadOnlyFileIsNotReplaced) {
  const std::string dir = MakeTempDirectory("save-read-only-file");
  const std::string file = dir + "/APPLY.KOV";
  WriteBytes(file, kEarlier);
  ::chmod(file.c_str(), 0444);
  GiveToRunUser(dir);
  GiveToRunUser(file);
  // At start the file cannot be opened for writing, so the record starts empty.
  ExpectRunTimeError(RunUnprivileged(dir), 5);
  EXPECT_EQ(ReadBytes(file), kEarlier);
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

// Root writes through mode bits; an immutable file refuses even root.
TEST(SaveFault, ImmutableFileIsNotReplaced) {
  if (!RunningAsRoot()) GTEST_SKIP() << "setting the immutable flag needs root";
  const std::string dir = MakeTempDirectory("save-immutable-file");
  const std::string file = dir + "/APPLY.KOV";
  WriteBytes(file, kEarlier);
  if (std::system(("chattr +i '" + file + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "this file system has no immutable flag";
  const auto run = RunLimited(SaveArguments(), dir, {});
  std::system(("chattr -i '" + file + "'").c_str());
  ExpectRunTimeError(run, 5);
  EXPECT_EQ(ReadBytes(file), kEarlier);
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

TEST(SaveFault, ReadOnlyDirectory) {
  const std::string dir = MakeTempDirectory("save-read-only-directory");
  const std::string file = dir + "/APPLY.KOV";
  WriteBytes(file, kEarlier);
  GiveToRunUser(file);
  GiveToRunUser(dir);
  ::chmod(dir.c_str(), 0555);
  const auto run = RunUnprivileged(dir);
  ::chmod(dir.c_str(), 0755);
  ExpectRunTimeError(run, 5);
  EXPECT_EQ(ReadBytes(file), kEarlier);
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

TEST(SaveFault, DirectoryNamedLikeTheFile) {
  const std::string dir = MakeTempDirectory("save-directory");
  std::filesystem::create_directory(dir + "/APPLY.KOV");
  WriteBytes(dir + "/APPLY.KOV/inside", kEarlier);
  ExpectRunTimeError(RunLimited(SaveArguments(), dir, {}), 5);
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/APPLY.KOV"));
  EXPECT_EQ(ReadBytes(dir + "/APPLY.KOV/inside"), kEarlier);
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

// A file size limit cuts the write short: a short write (101), not death by SIGXFSZ.
class SizeLimit : public ::testing::TestWithParam<int64_t> {};

TEST_P(SizeLimit, IsAShortWrite) {
  const std::string dir = MakeTempDirectory("save-size-limit-" + std::to_string(GetParam()));
  WriteBytes(dir + "/APPLY.KOV", kEarlier);
  ExpectRunTimeError(RunLimited(SaveArguments(), dir, {.file_size_limit = GetParam()}), 101);
  EXPECT_EQ(ReadBytes(dir + "/APPLY.KOV"), kEarlier);
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

INSTANTIATE_TEST_SUITE_P(Bytes, SizeLimit, ::testing::Values(0, 100, 521));

// The mend's other half: with room to write, the same save replaces the earlier file.
TEST(SaveFault, NoFaultReplacesTheEarlierFile) {
  const std::string dir = MakeTempDirectory("save-no-fault");
  WriteBytes(dir + "/APPLY.KOV", kEarlier);
  const auto run = RunLimited(SaveArguments(), dir, {.file_size_limit = 522});
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  const std::vector<uint8_t> saved = ReadBytes(dir + "/APPLY.KOV");
  ASSERT_EQ(saved.size(), kRecordSize);
  EXPECT_EQ(TextAt(saved, "Handle"), "Zed Kool");
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

}  // namespace
}  // namespace form_tests
