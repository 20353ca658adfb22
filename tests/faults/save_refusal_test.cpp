// What a save must not do to the files around it: replace a read-only APPLY.KOV (for root
// too), widen a private file's permissions, hang on a FIFO, or touch a file of the
// temporary file's name that the program did not make.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_headless.h"

namespace {

using testing_support::HasTemporarySaveFile;
using testing_support::MakeTempDirectory;
using testing_support::ReadFileText;
using testing_support::RunHeadless;

const std::string kOldRecord = [] {
  std::string r(522, '\0');
  r[0] = 3;
  r.replace(1, 3, "old");
  return r;
}();

// The shortest whole form: every text "a", no to both questions, yes, then a key.
std::string FormScript() {
  std::string keys = "wait:60 Enter wait:30 ";
  for (int field = 0; field < 9; ++field) keys += "\"a\" Enter ";
  return keys + "n n \"p\" Enter \"w\" Enter y wait:10 Space wait:10";
}

void WriteOld(const std::string& path, mode_t mode) {
  std::ofstream(path, std::ios::binary) << kOldRecord;
  chmod(path.c_str(), mode);
}

TEST(SaveRefusal, ReadOnlyFileIsRefusedEvenForRoot) {
  const std::string dir = MakeTempDirectory("refuse-read-only");
  WriteOld(dir + "/APPLY.KOV", 0444);
  const auto result = RunHeadless({"--keys", FormScript(), "--max-frames", "20000"}, dir);
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_EQ(ReadFileText(dir + "/APPLY.KOV"), kOldRecord);
  EXPECT_FALSE(HasTemporarySaveFile(dir));
}

TEST(SaveRefusal, APrivateFileStaysPrivate) {
  const std::string dir = MakeTempDirectory("keep-mode");
  WriteOld(dir + "/APPLY.KOV", 0600);
  const auto result = RunHeadless({"--keys", FormScript() + " Down Down Down Down Enter", "--max-frames", "20000"},
                                  dir);
  EXPECT_EQ(result.exit_code, 0) << result.standard_output;
  struct stat info {};
  ASSERT_EQ(stat((dir + "/APPLY.KOV").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFileText(dir + "/APPLY.KOV")[0], 35);  // the new record
}

TEST(SaveRefusal, AFifoInTheFilesPlaceIsRefusedWithoutHanging) {
  const std::string dir = MakeTempDirectory("fifo");
  ASSERT_EQ(mkfifo((dir + "/APPLY.KOV").c_str(), 0644), 0);
  // The load takes it as no file; the save refuses to replace it.
  const auto result = RunHeadless({"--keys", FormScript(), "--max-frames", "20000"}, dir);
  EXPECT_EQ(result.exit_code, 5);
  EXPECT_FALSE(HasTemporarySaveFile(dir));
}

TEST(SaveRefusal, FilesOfTheTemporaryNameAreLeftAlone) {
  const std::string dir = MakeTempDirectory("temporary-names");
  std::ofstream(dir + "/APPLY.$00") << "keep";
  std::filesystem::create_directory(dir + "/APPLY.$01");
  const auto result = RunHeadless({"--keys", FormScript() + " Down Down Down Down Enter", "--max-frames", "20000"},
                                  dir);
  EXPECT_EQ(result.exit_code, 0) << result.standard_output;
  EXPECT_EQ(ReadFileText(dir + "/APPLY.$00"), "keep");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/APPLY.$01"));
  EXPECT_EQ(ReadFileText(dir + "/APPLY.KOV").size(), 522u);
}

// Killed saves of earlier runs left every temporary name taken: empty files and whole new
// records, with the sticky bit a save's file has until it is placed. The next save clears
// them and succeeds; what is not such a leftover (somebody's file, a directory, a record a
// running save still holds) stays.
TEST(SaveRefusal, LeftoversOfKilledSavesNeverStopASave) {
  const std::string dir = MakeTempDirectory("leftovers");
  std::string whole(522, '\xEE');
  whole[0] = 35;
  whole.replace(1, 35, "KOV APPLY (C) 1995 BY QUiLLi0N/KOV!");
  const auto name = [&](int n) {
    char text[16];
    std::snprintf(text, sizeof text, "/APPLY.$%02X", n);
    return dir + text;
  };
  std::ofstream(name(0)) << "keep";
  std::filesystem::create_directory(name(1));
  for (int n = 2; n < 256; ++n) {
    std::ofstream(name(n), std::ios::binary) << (n % 2 ? whole : "");
    chmod(name(n).c_str(), S_ISVTX | 0644);
  }
  const int held = open(name(3).c_str(), O_RDONLY);  // as a save of another run holds its file
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const auto result = RunHeadless({"--keys", FormScript() + " Down Down Down Down Enter", "--max-frames", "20000"},
                                  dir);
  close(held);
  EXPECT_EQ(result.exit_code, 0) << result.standard_output;
  EXPECT_EQ(ReadFileText(dir + "/APPLY.KOV").size(), 522u);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"APPLY.$00", "APPLY.$01", "APPLY.$03", "APPLY.KOV"}));
  EXPECT_EQ(ReadFileText(name(0)), "keep");
}

// DOS's names have no case: an apply.kov copied from a DOS disk is the program's file, loaded
// and saved under the name it has, with no APPLY.KOV made beside it.
TEST(SaveRefusal, TheFileIsFoundWhateverTheCaseOfItsName) {
  const std::string dir = MakeTempDirectory("lower-case");
  std::string old(522, '\0');
  old[40] = 6;
  old.replace(41, 6, "OldOne");
  std::ofstream(dir + "/apply.kov", std::ios::binary) << old;
  const auto shown = RunHeadless({"--keys", "wait:60 Down Enter wait:40 text:shown.txt", "--max-frames", "200"}, dir);
  EXPECT_NE(ReadFileText(dir + "/shown.txt").find("Handle: OldOne"), std::string::npos) << "it is loaded";
  const auto saved = RunHeadless({"--keys", FormScript() + " Down Down Down Down Enter", "--max-frames", "20000"}, dir);
  EXPECT_EQ(saved.exit_code, 0) << saved.standard_output;
  EXPECT_FALSE(std::filesystem::exists(dir + "/APPLY.KOV"));
  const std::string record = ReadFileText(dir + "/apply.kov");
  ASSERT_EQ(record.size(), 522u);
  EXPECT_EQ(record[0], 35);  // the new record, in the file that was there
}

// A saved record's name is on the disk when the save is over: the directory is flushed after
// the rename (as a database does), so a power cut right after cannot bring the old file back.
TEST(SaveRefusal, TheDirectoryIsFlushedAfterTheRename) {
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace here";
  const std::string dir = MakeTempDirectory("durable");
  const std::string trace = dir + "/trace";
  std::ofstream(dir + "/form.keys") << FormScript() << " Down Down Down Down Enter";
  // LeakSanitizer cannot run under ptrace: the sanitizer build is traced without it.
  const std::string command = "cd " + dir + " && ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=rename,renameat,renameat2,openat,fsync -o " +
                              trace + " " + KOVAPPLY_BINARY +
                              " --headless --keys-file form.keys --max-frames 20000 >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // strace pads each call to a column before its result: " = " ends the call's text.
  std::istringstream lines(ReadFileText(trace));
  std::string line, directory;
  bool renamed = false, flushed = false;
  while (std::getline(lines, line)) {
    const std::string call = line.substr(line.find_first_not_of(' ', line.find(' ')));  // after the process id
    const std::string result = call.substr(call.rfind(" = ") + 3);
    // rename(2), or renameat2(2) where the C library takes that way
    if (call.starts_with("rename") && call.find("\"APPLY.$00\"") != std::string::npos &&
        call.find("\"APPLY.KOV\"") != std::string::npos && result == "0")
      renamed = true;
    if (renamed && call.starts_with("openat(AT_FDCWD, \".\", O_RDONLY|O_CLOEXEC|O_DIRECTORY)")) directory = result;
    if (!directory.empty() && call.starts_with("fsync(" + directory + ")")) flushed = true;
  }
  EXPECT_TRUE(renamed) << ReadFileText(trace);
  EXPECT_TRUE(flushed) << "the directory, after the rename";
}

}  // namespace
