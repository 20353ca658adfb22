// Saves that fail: the earlier APPLY.KOV stays as it was, no temporary file is left, and
// the program ends after the saved notice with the failed step's code; and saves that a
// guarded directory would stop, written over the file in place; a shared file's group kept.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "tests/form/form_run.h"

namespace form_tests {
namespace {

using testing_support::MakeTempDirectory;

const std::vector<uint8_t> kEarlier = MakeRecord({{"Handle", "Earlier Applicant"}, {"Confirmed", "Y"}});

// The form filled in once; the run ends at the save.
std::vector<std::string> SaveArguments() { return {"--keys", FormScript({Pass{}}), "--max-frames", "30000"}; }

void ExpectRunTimeError(const testing_support::RunResult& run, int code) {
  EXPECT_EQ(run.exit_code, code) << run.standard_error;
  EXPECT_TRUE(IsRunTimeErrorMessage(run.standard_output, code)) << run.standard_output;
}

// As root, mode bits count only for another user: the run switches to nobody. Where that
// cannot be done the test says so and is skipped; the immutable flag tests below cover root.
#define RUN_UNPRIVILEGED(run, dir)                                                             \
  const auto run = RunLimited(SaveArguments(), dir, {.unprivileged = true});                   \
  if (run.exit_code == kCannotDropPrivileges) {                                                \
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);                      \
    GTEST_SKIP() << "running as root and cannot run kovapply as an unprivileged user, so mode " \
                    "bits cannot be tested here";                                              \
  }

TEST(SaveFault, ReadOnlyFileIsNotReplaced) {
  const std::string dir = MakeTempDirectory("save-read-only-file");
  const std::string file = dir + "/APPLY.KOV";
  WriteBytes(file, kEarlier);
  ::chmod(file.c_str(), 0444);
  GiveToRunUser(dir);
  GiveToRunUser(file);
  // At start the file cannot be opened for writing, so the record starts empty.
  RUN_UNPRIVILEGED(run, dir);
  ExpectRunTimeError(run, 5);
  EXPECT_EQ(ReadBytes(file), kEarlier);
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

// Root writes through mode bits; the immutable flag refuses even root. On the file, the
// save is refused; on its directory, the file is written over in place.
class Immutable : public ::testing::TestWithParam<const char*> {};

TEST_P(Immutable, FileIsRefusedDirectoryWrittenInPlace) {
  if (!RunningAsRoot()) GTEST_SKIP() << "setting the immutable flag needs root";
  const std::string dir = MakeTempDirectory(std::string("save-immutable-") + GetParam());
  const std::string file = dir + "/APPLY.KOV";
  WriteBytes(file, kEarlier);
  const bool on_file = std::string(GetParam()) == "file";
  const std::string target = on_file ? file : dir;
  if (std::system(("chattr +i '" + target + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "this file system has no immutable flag";
  const auto run = RunLimited(SaveArguments(), dir, {});
  EXPECT_EQ(std::system(("chattr -i '" + target + "'").c_str()), 0);
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
  if (on_file) {
    ExpectRunTimeError(run, 5);
    EXPECT_EQ(ReadBytes(file), kEarlier);
  } else {
    EXPECT_EQ(run.exit_code, 0) << run.standard_output;
    EXPECT_EQ(TextAt(ReadBytes(file), "Handle"), "Zed Kool");
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, Immutable, ::testing::Values("file", "directory"));

// A directory that takes no new file or no rename, while APPLY.KOV itself may be written:
// the save writes over the file in place (cut to one record), as DOS would, instead of
// losing the form. Without a file to write over, the save fails as creating it would; a
// link in the file's place (somebody else's, in a shared directory) is not written through.
enum class InPlace { kFile, kNoFile, kSymbolicLink, kHardLink };

struct GuardedDirectory {
  const char* name;
  mode_t directory_mode;
  bool file_is_the_run_users;
  size_t earlier_size;
  InPlace in_place = InPlace::kFile;
};

void PrintTo(const GuardedDirectory& c, std::ostream* out) { *out << c.name; }

class GuardedDirectories : public ::testing::TestWithParam<GuardedDirectory> {};

TEST_P(GuardedDirectories, SaveWritesOverAWritableFileOnly) {
  const GuardedDirectory& c = GetParam();
  const std::string dir = MakeTempDirectory(std::string("save-guarded-") + c.name);
  const std::string file = dir + "/APPLY.KOV";
  // A link leads to the run user's own file elsewhere, which must stay as it was.
  const std::string elsewhere_dir = MakeTempDirectory(std::string("save-guarded-target-") + c.name);
  const std::string elsewhere = elsewhere_dir + "/mine";
  GiveToRunUser(elsewhere_dir);
  const std::string written = c.in_place == InPlace::kFile ? file : elsewhere;
  std::vector<uint8_t> earlier = kEarlier;
  earlier.resize(c.earlier_size, 0xEE);
  if (c.in_place != InPlace::kNoFile) {
    WriteBytes(written, earlier);
    ::chmod(written.c_str(), 0666);
    if (c.file_is_the_run_users) GiveToRunUser(written);
  }
  if (c.in_place == InPlace::kSymbolicLink) std::filesystem::create_symlink(elsewhere, file);
  if (c.in_place == InPlace::kHardLink) std::filesystem::create_hard_link(elsewhere, file);
  if (c.directory_mode != 01777) GiveToRunUser(dir);
  ::chmod(dir.c_str(), c.directory_mode);
  RUN_UNPRIVILEGED(run, dir);
  ::chmod(dir.c_str(), 0755);
  if (c.in_place != InPlace::kFile) {
    ExpectRunTimeError(run, 5);
    if (c.in_place != InPlace::kNoFile) {
      EXPECT_EQ(ReadBytes(elsewhere), earlier);
    }
    EXPECT_EQ(DirectoryEntries(dir).size(), c.in_place == InPlace::kNoFile ? 0u : 1u);
    return;
  }
  EXPECT_EQ(run.exit_code, 0) << run.standard_output;
  const std::vector<uint8_t> saved = ReadBytes(file);
  ASSERT_EQ(saved.size(), kRecordSize);
  EXPECT_EQ(TextAt(saved, "Handle"), "Zed Kool");
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedDirectories,
    ::testing::Values(GuardedDirectory{"read_only", 0555, true, kRecordSize},
                      GuardedDirectory{"read_only_two_records", 0555, true, 2 * kRecordSize},
                      GuardedDirectory{"sticky_somebody_elses_file", 01777, false, kRecordSize},
                      GuardedDirectory{"read_only_no_file", 0555, true, 0, InPlace::kNoFile},
                      GuardedDirectory{"sticky_symbolic_link", 01777, true, kRecordSize, InPlace::kSymbolicLink},
                      GuardedDirectory{"read_only_hard_link", 0555, true, kRecordSize, InPlace::kHardLink}),
    [](const ::testing::TestParamInfo<GuardedDirectory>& info) { return std::string(info.param.name); });

// A file mounted in APPLY.KOV's place (a container's volume of one file) cannot be renamed
// over: the save writes into it in place, and the file behind the mount holds the record.
TEST(MountedFile, IsWrittenInPlace) {
  if (!RunningAsRoot()) GTEST_SKIP() << "a bind mount needs root";
  const std::string dir = MakeTempDirectory("save-mounted");
  const std::string file = dir + "/APPLY.KOV";
  const std::string behind = MakeTempDirectory("save-mounted-source") + "/volume.kov";
  WriteBytes(behind, kEarlier);
  WriteBytes(file, {});
  if (std::system(("mount --bind '" + behind + "' '" + file + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "this machine allows no bind mount";
  const auto run = RunLimited(SaveArguments(), dir, {});
  EXPECT_EQ(std::system(("umount '" + file + "'").c_str()), 0);
  EXPECT_EQ(run.exit_code, 0) << run.standard_output;
  const std::vector<uint8_t> saved = ReadBytes(behind);
  ASSERT_EQ(saved.size(), kRecordSize);
  EXPECT_EQ(TextAt(saved, "Handle"), "Zed Kool");
  EXPECT_EQ(DirectoryEntries(dir), std::vector<std::string>{"APPLY.KOV"});
}

// A file shared through its group (a board's): the new file is put in that group when the
// user is in it, so the group still reads the application; a user outside it cannot.
TEST(SharedFile, KeepsItsGroupForAMember) {
  const int64_t group = ExtraGroupOfRunUser();
  if (group < 0) GTEST_SKIP() << "the run user is in no group besides its own";
  const std::string dir = MakeTempDirectory("save-shared-group");
  const std::string file = dir + "/APPLY.KOV";
  WriteBytes(file, kEarlier);
  GiveToRunUser(dir);
  GiveToRunUser(file);
  ASSERT_EQ(::chown(file.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(group)), 0);
  ::chmod(file.c_str(), 0660);
  const auto run = RunLimited(SaveArguments(), dir, {.unprivileged = true, .extra_group = group});
  if (run.exit_code == kCannotDropPrivileges) GTEST_SKIP() << "cannot run kovapply as an unprivileged user";
  EXPECT_EQ(run.exit_code, 0) << run.standard_output;
  EXPECT_EQ(TextAt(ReadBytes(file), "Handle"), "Zed Kool");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, static_cast<gid_t>(group));
  EXPECT_EQ(info.st_mode & 0777, 0660u);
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
