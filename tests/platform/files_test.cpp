// The system's file service through its own interface: a replacement with no name or under
// a temporary one, placed or abandoned; the names it may not replace; the leftovers it
// sweeps and the files it leaves alone; the old file written over in place, never through
// a link; and the observer given what was placed.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_headless.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr int kCannotDropPrivileges = 126;

struct Placement {
  std::string name;
  std::string bytes;
  bool operator==(const Placement&) const = default;
};
std::vector<Placement> placed;

void Observe(const char* name, std::span<const uint8_t> bytes) {
  placed.push_back({name, std::string(bytes.begin(), bytes.end())});
}

void WriteText(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<std::string> Entries(const std::string& dir = ".") {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

uint16_t WriteAll(platform::File* file, const std::string& text) {
  const platform::Moved written = platform::Write(file, text.data(), text.size());
  return written.error != 0 ? written.error : written.count == text.size() ? 0 : platform::kDiskFull;
}

// Runs step in a child process in dir, as an unprivileged user when the test runs as root
// (so that a directory's mode bits count); its result is the child's exit code.
int RunInChild(const std::string& dir, const std::function<int()>& step) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(127);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      _exit(kCannotDropPrivileges);
    _exit(step());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = testing_support::MakeTempDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::current_path(dir_);
    placed.clear();
    platform::SetPlacedObserver(Observe);
  }
  void TearDown() override {
    platform::SetPlacedObserver(nullptr);
    platform::AllowUnnamedFiles(true);
    fs::current_path(previous_);
  }
  std::string dir_;

 private:
  fs::path previous_;
};

// Until it is placed the new file has no name, or a temporary one with the mark, and the old
// file stays whole; a commit or a close puts it in place with the old file's permissions,
// at its position, and tells the observer; an abandoned one leaves the old file as it was.
TEST_F(Files, ReplacementIsPlacedByCommitOrCloseAndNeverByAbandon) {
  enum class End { kCommit, kClose, kAbandon };
  for (const bool unnamed : {true, false}) {
    for (const End end : {End::kCommit, End::kClose, End::kAbandon}) {
      const std::string which = std::string(unnamed ? "unnamed, " : "named, ") +
                                (end == End::kCommit ? "commit" : end == End::kClose ? "close" : "abandon");
      placed.clear();
      WriteText("APPLY.KOV", "the old record", 0640);
      platform::AllowUnnamedFiles(unnamed);
      const platform::Opened created = platform::CreateReplacement("APPLY.KOV");
      ASSERT_EQ(created.error, 0) << which;
      ASSERT_EQ(WriteAll(created.file, "new record"), 0) << which;
      EXPECT_EQ(ReadText("APPLY.KOV"), "the old record") << which;
      if (unnamed) {
        EXPECT_EQ(Entries(), std::vector<std::string>{"APPLY.KOV"}) << which;
      } else {
        EXPECT_EQ(Entries(), (std::vector<std::string>{"APPLY.$00", "APPLY.KOV"})) << which;
        EXPECT_EQ(ModeOf("APPLY.$00"), S_ISVTX | 0640u) << which;
      }
      if (end == End::kAbandon) {
        platform::Abandon(created.file);
        EXPECT_EQ(ReadText("APPLY.KOV"), "the old record") << which;
        EXPECT_TRUE(placed.empty()) << which;
      } else {
        EXPECT_EQ(end == End::kCommit ? platform::Commit(created.file) : platform::Close(created.file), 0) << which;
        EXPECT_EQ(ReadText("APPLY.KOV"), "new record") << which;
        EXPECT_EQ(ModeOf("APPLY.KOV"), 0640u) << which;
        EXPECT_EQ(placed, (std::vector<Placement>{{"APPLY.KOV", "new record"}})) << which;
      }
      if (end == End::kCommit) {
        // Placed, it is the file of that name, open where the writes left it.
        ASSERT_EQ(WriteAll(created.file, "!!"), 0) << which;
        EXPECT_EQ(platform::Close(created.file), 0) << which;
        EXPECT_EQ(ReadText("APPLY.KOV"), "new record!!") << which;
        EXPECT_EQ(placed.size(), 1u) << which;
      }
      EXPECT_EQ(Entries(), std::vector<std::string>{"APPLY.KOV"}) << which;
    }
  }
}

// What may not be replaced is refused at once, before any new file is made; a FIFO without
// waiting for a writer.
TEST_F(Files, NamesThatMayNotBeReplacedAreRefused) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"read-only file (root too)", [] { WriteText("APPLY.KOV", "old", 0444); }},
      {"directory", [] { fs::create_directory("APPLY.KOV"); }},
      {"fifo", [] { ASSERT_EQ(::mkfifo("APPLY.KOV", 0644), 0); }},
  };
  for (const auto& [which, make] : cases) {
    fs::remove_all("APPLY.KOV");
    make();
    const platform::Opened created = platform::CreateReplacement("APPLY.KOV");
    EXPECT_EQ(created.error, platform::kAccessDenied) << which;
    EXPECT_EQ(Entries(), std::vector<std::string>{"APPLY.KOV"}) << which;
  }
  EXPECT_TRUE(placed.empty());
}

// Marked files under the temporary names that no save holds are what killed saves left, and
// go; the rest is somebody's and stays: a file without the mark (even an empty one), a
// directory, a marked file another save holds, a symbolic link to a marked file.
TEST_F(Files, LeftoversAreSweptAndSomebodysFilesKept) {
  const std::string elsewhere = testing_support::MakeTempDirectory("leftovers-elsewhere") + "/marked";
  WriteText(elsewhere, "", S_ISVTX | 0644);
  WriteText("APPLY.$00", "keep");
  fs::create_directory("APPLY.$01");
  WriteText("APPLY.$02", "", S_ISVTX | 0644);
  WriteText("APPLY.$03", "a killed save's record", S_ISVTX | 0600);
  WriteText("APPLY.$04", "", S_ISVTX | 0644);
  fs::create_symlink(elsewhere, "APPLY.$05");
  WriteText("APPLY.$06", "");
  const int held = ::open("APPLY.$04", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  platform::AllowUnnamedFiles(false);
  const platform::Opened created = platform::CreateReplacement("APPLY.KOV");
  ASSERT_EQ(created.error, 0);
  const std::vector<std::string> kept = {"APPLY.$00", "APPLY.$01", "APPLY.$04", "APPLY.$05", "APPLY.$06"};
  std::vector<std::string> with_new = kept;
  with_new.insert(with_new.begin() + 2, "APPLY.$02");  // the first free name
  EXPECT_EQ(Entries(), with_new);
  ASSERT_EQ(WriteAll(created.file, "new"), 0);
  EXPECT_EQ(platform::Commit(created.file), 0);
  platform::Abandon(created.file);
  ::close(held);
  std::vector<std::string> after = kept;
  after.push_back("APPLY.KOV");
  EXPECT_EQ(Entries(), after);
  EXPECT_EQ(ReadText("APPLY.$00"), "keep");
  EXPECT_TRUE(fs::exists(elsewhere));
  EXPECT_EQ(ReadText("APPLY.KOV"), "new");
}

// A directory that takes no new file (read-only) or no rename (sticky, and the old file
// somebody else's): the bytes go over the old file in place, which is cut to their length
// only when placed, so it is never shorter than what was written. A link in the file's place
// is never written through.
TEST_F(Files, InPlaceWhereTheDirectoryRefusesNeverThroughALink) {
  enum class Target { kOwnFile, kSomebodysFile, kSymbolicLink, kHardLink };
  struct Case {
    const char* name;
    mode_t directory_mode;
    Target target;
    int result;  // the child's: 0, or the error it stopped at
  };
  const Case cases[] = {
      {"read-only directory", 0555, Target::kOwnFile, 0},
      {"sticky directory", 01777, Target::kSomebodysFile, 0},
      {"symbolic link", 0555, Target::kSymbolicLink, platform::kAccessDenied},
      {"hard link", 0555, Target::kHardLink, platform::kAccessDenied},
  };
  const std::string earlier(40, 'e');  // longer than the new bytes
  const std::string bytes = "new record";
  for (const Case& c : cases) {
    if (c.target == Target::kSomebodysFile && ::geteuid() != 0) continue;  // needs a second user
    const std::string dir = testing_support::MakeTempDirectory(std::string("in-place-") + c.name);
    const std::string file = dir + "/APPLY.KOV";
    const std::string linked_dir = testing_support::MakeTempDirectory(std::string("in-place-linked-") + c.name);
    const std::string linked = linked_dir + "/mine";
    const bool link = c.target == Target::kSymbolicLink || c.target == Target::kHardLink;
    WriteText(link ? linked : file, earlier, 0666);
    if (c.target == Target::kSymbolicLink) fs::create_symlink(linked, file);
    if (c.target == Target::kHardLink) fs::create_hard_link(linked, file);
    if (::geteuid() == 0 && c.target != Target::kSomebodysFile) {
      ASSERT_EQ(::lchown((link ? linked : file).c_str(), kNobody, kNobody), 0);
      ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0);
    }
    ::chmod(dir.c_str(), c.directory_mode);
    const int result = RunInChild(dir, [&] {
      placed.clear();
      const platform::Opened created = platform::CreateReplacement("APPLY.KOV");
      if (created.error != 0) return static_cast<int>(created.error);
      if (WriteAll(created.file, bytes) != 0) return 90;
      if (fs::file_size("APPLY.KOV") < earlier.size()) return 91;  // cut before it was placed
      if (const uint16_t error = platform::Commit(created.file)) return static_cast<int>(error);
      return placed == std::vector<Placement>{{"APPLY.KOV", bytes}} ? 0 : 92;
    });
    ::chmod(dir.c_str(), 0755);
    if (result == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"APPLY.KOV"}) << c.name;
    if (link) {
      EXPECT_EQ(ReadText(linked), earlier) << c.name;
    } else {
      EXPECT_EQ(ReadText(file), bytes) << c.name;
      EXPECT_EQ(ModeOf(file), 0666u) << c.name;
    }
  }
}

}  // namespace
