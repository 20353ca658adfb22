// The system's file service on Windows through its own interface, run under Wine by
// make windows-test: a replacement under a hidden temporary name, placed or abandoned; the
// names it may not replace; the leftovers it sweeps and the files it leaves alone; the old
// file written over in place where the directory takes no new file (a directory the run
// prepares, KOV_REFUSING_DIRECTORY), never through a hard link; the names found whatever
// their case; and the observer given what was placed.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Placement {
  std::string name;
  std::string bytes;
  bool operator==(const Placement&) const = default;
};
std::vector<Placement> placed;

void Observe(const char* name, std::span<const uint8_t> bytes) {
  placed.push_back({name, std::string(bytes.begin(), bytes.end())});
}

fs::path Path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

void WriteText(const std::string& name, const std::string& text, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
  SetFileAttributesW(Path(name).c_str(), FILE_ATTRIBUTE_NORMAL);
  std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << text;
  SetFileAttributesW(Path(name).c_str(), attributes);
}

std::string ReadText(const std::string& name) {
  std::ifstream in(Path(name), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

DWORD AttributesOf(const std::string& name) { return GetFileAttributesW(Path(name).c_str()); }

std::vector<std::string> Entries(const fs::path& dir = ".") {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  std::sort(names.begin(), names.end());
  return names;
}

uint16_t WriteAll(platform::File* file, const std::string& text) {
  const platform::Moved written = platform::Write(file, text.data(), text.size());
  return written.error != 0 ? written.error : written.count == text.size() ? 0 : platform::kDiskFull;
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           (std::string("kov-files-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    placed.clear();
    platform::SetPlacedObserver(Observe);
  }
  void TearDown() override {
    platform::SetPlacedObserver(nullptr);
    fs::current_path(previous_);
    for (const auto& entry : fs::recursive_directory_iterator(dir_))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;

 private:
  fs::path previous_;
};

// Until it is placed the new file is hidden under its temporary name and the old file stays
// whole; a commit or a close puts it in place, at its position, and tells the observer; an
// abandoned one leaves the old file as it was, and no new file either way.
TEST_F(Files, ReplacementIsPlacedByCommitOrCloseAndNeverByAbandon) {
  enum class End { kCommit, kClose, kAbandon };
  for (const bool old_file : {true, false}) {
    for (const End end : {End::kCommit, End::kClose, End::kAbandon}) {
      const std::string which = std::string(old_file ? "old file, " : "no old file, ") +
                                (end == End::kCommit ? "commit" : end == End::kClose ? "close" : "abandon");
      placed.clear();
      fs::remove("APPLY.KOV");
      if (old_file) WriteText("APPLY.KOV", "the old record");
      const platform::Opened created = platform::CreateReplacement("APPLY.KOV");
      ASSERT_EQ(created.error, 0) << which;
      ASSERT_EQ(WriteAll(created.file, "new record"), 0) << which;
      const std::vector<std::string> during = old_file ? std::vector<std::string>{"APPLY.$00", "APPLY.KOV"}
                                                       : std::vector<std::string>{"APPLY.$00"};
      EXPECT_EQ(Entries(), during) << which;
      EXPECT_TRUE(AttributesOf("APPLY.$00") & FILE_ATTRIBUTE_HIDDEN) << which;
      if (old_file) {
        EXPECT_EQ(ReadText("APPLY.KOV"), "the old record") << which;
      }
      if (end == End::kAbandon) {
        platform::Abandon(created.file);
        if (old_file) {
          EXPECT_EQ(ReadText("APPLY.KOV"), "the old record") << which;
        }
        EXPECT_TRUE(placed.empty()) << which;
        EXPECT_EQ(Entries(), old_file ? std::vector<std::string>{"APPLY.KOV"} : std::vector<std::string>{}) << which;
        continue;
      }
      EXPECT_EQ(end == End::kCommit ? platform::Commit(created.file) : platform::Close(created.file), 0) << which;
      EXPECT_EQ(ReadText("APPLY.KOV"), "new record") << which;
      EXPECT_FALSE(AttributesOf("APPLY.KOV") & FILE_ATTRIBUTE_HIDDEN) << which;
      EXPECT_EQ(placed, (std::vector<Placement>{{"APPLY.KOV", "new record"}})) << which;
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

// What may not be replaced is refused at once, before any new file is made.
TEST_F(Files, NamesThatMayNotBeReplacedAreRefused) {
  const std::pair<const char*, bool> cases[] = {{"read-only file", false}, {"directory", true}};
  for (const auto& [which, directory] : cases) {
    fs::remove_all("APPLY.KOV");
    if (directory) fs::create_directory("APPLY.KOV");
    else WriteText("APPLY.KOV", "old", FILE_ATTRIBUTE_READONLY);
    const platform::Opened created = platform::CreateReplacement("APPLY.KOV");
    EXPECT_EQ(created.error, platform::kAccessDenied) << which;
    EXPECT_EQ(Entries(), std::vector<std::string>{"APPLY.KOV"}) << which;
    if (!directory) {
      EXPECT_EQ(ReadText("APPLY.KOV"), "old") << which;
    }
    SetFileAttributesW(L"APPLY.KOV", FILE_ATTRIBUTE_NORMAL);
  }
  EXPECT_TRUE(placed.empty());
}

// Hidden files under the temporary names that no save holds are what killed saves left,
// and go; the rest is somebody's and stays: a file that is not hidden, a directory, a
// hidden file another save holds, a hidden file that is read-only too.
TEST_F(Files, LeftoversAreSweptAndSomebodysFilesKept) {
  WriteText("APPLY.$00", "keep");
  fs::create_directory("APPLY.$01");
  WriteText("APPLY.$02", "", FILE_ATTRIBUTE_HIDDEN);
  WriteText("APPLY.$03", "a killed save's record", FILE_ATTRIBUTE_HIDDEN);
  WriteText("APPLY.$04", "", FILE_ATTRIBUTE_HIDDEN);
  WriteText("APPLY.$05", "", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  // Held as a running save holds its new file: shared for reading only.
  const HANDLE held = CreateFileW(L"APPLY.$04", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  const platform::Opened created = platform::CreateReplacement("APPLY.KOV");
  ASSERT_EQ(created.error, 0);
  const std::vector<std::string> kept = {"APPLY.$00", "APPLY.$01", "APPLY.$04", "APPLY.$05"};
  std::vector<std::string> with_new = kept;
  with_new.insert(with_new.begin() + 2, "APPLY.$02");  // the first free name
  EXPECT_EQ(Entries(), with_new);
  ASSERT_EQ(WriteAll(created.file, "new"), 0);
  EXPECT_EQ(platform::Commit(created.file), 0);
  platform::Abandon(created.file);
  CloseHandle(held);
  std::vector<std::string> after = kept;
  after.push_back("APPLY.KOV");
  EXPECT_EQ(Entries(), after);
  EXPECT_EQ(ReadText("APPLY.$00"), "keep");
  EXPECT_EQ(ReadText("APPLY.KOV"), "new");
}

// DOS's names have no case: the file is found under the name it has, and replaced under it.
TEST_F(Files, NamesAreFoundWhateverTheirCase) {
  WriteText("apply.kov", "old");
  const std::string name = platform::NameInDirectory("APPLY.KOV");
  EXPECT_EQ(name, "apply.kov");
  EXPECT_EQ(platform::NameInDirectory("MISSING.KOV"), "MISSING.KOV");
  const platform::Opened opened = platform::Open(name.c_str(), platform::Access::kReadWrite);
  ASSERT_EQ(opened.error, 0);
  EXPECT_TRUE(opened.regular);
  char buffer[8] = {};
  EXPECT_EQ(platform::Read(opened.file, buffer, sizeof buffer).count, 3u);
  platform::Abandon(opened.file);
  const platform::Opened created = platform::CreateReplacement(name.c_str());
  ASSERT_EQ(created.error, 0);
  ASSERT_EQ(WriteAll(created.file, "new"), 0);
  EXPECT_EQ(platform::Close(created.file), 0);
  EXPECT_EQ(Entries(), std::vector<std::string>{"apply.kov"});
  EXPECT_EQ(ReadText("apply.kov"), "new");
}

// The opens' errors are DOS's: a missing file 2, a name in a missing directory 3, a
// directory 5; a read-only file is refused for writing (5) or, where the system opens it
// all the same (Wine as root), said to be read-only, which DOS refuses.
TEST_F(Files, OpensGiveDosErrors) {
  fs::create_directory("FOLDER");
  WriteText("LOCKED.KOV", "old", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(platform::Open("MISSING.KOV", platform::Access::kRead).error, platform::kFileNotFound);
  EXPECT_EQ(platform::Open("NOWHERE\\APPLY.KOV", platform::Access::kRead).error, platform::kPathNotFound);
  EXPECT_EQ(platform::Open("FOLDER", platform::Access::kRead).error, platform::kAccessDenied);
  const platform::Opened writing = platform::Open("LOCKED.KOV", platform::Access::kReadWrite);
  EXPECT_TRUE(writing.error == platform::kAccessDenied || (writing.error == 0 && writing.read_only));
  if (writing.file) platform::Abandon(writing.file);
  const platform::Opened reading = platform::Open("LOCKED.KOV", platform::Access::kRead);
  ASSERT_EQ(reading.error, 0);
  EXPECT_TRUE(reading.read_only);
  platform::Abandon(reading.file);
}

// A directory that takes no new file (prepared by the run: KOV_REFUSING_DIRECTORY holds a
// writable APPLY.KOV of 40 bytes): the bytes go over the old file in place, which is cut to
// their length only when placed. A hard link in the file's place is never written through
// (KOV_REFUSING_LINK_DIRECTORY, where APPLY.KOV has a second name).
TEST_F(Files, InPlaceWhereTheDirectoryRefusesNeverThroughALink) {
  const char* refusing = std::getenv("KOV_REFUSING_DIRECTORY");
  const char* linked = std::getenv("KOV_REFUSING_LINK_DIRECTORY");
  if (!refusing || !linked) GTEST_SKIP() << "needs directories that take no new file (make windows-test)";
  const std::string bytes = "new record";
  fs::current_path(Path(refusing));
  const std::string earlier = ReadText("APPLY.KOV");
  ASSERT_EQ(earlier.size(), 40u);
  const platform::Opened created = platform::CreateReplacement("APPLY.KOV");
  ASSERT_EQ(created.error, 0);
  ASSERT_EQ(WriteAll(created.file, bytes), 0);
  EXPECT_EQ(fs::file_size("APPLY.KOV"), earlier.size());  // not cut before it is placed
  EXPECT_EQ(platform::Commit(created.file), 0);
  EXPECT_EQ(platform::Close(created.file), 0);
  EXPECT_EQ(ReadText("APPLY.KOV"), bytes);
  EXPECT_EQ(placed, (std::vector<Placement>{{"APPLY.KOV", bytes}}));
  EXPECT_EQ(Entries(), std::vector<std::string>{"APPLY.KOV"});

  fs::current_path(Path(linked));
  const std::string linked_earlier = ReadText("APPLY.KOV");
  EXPECT_EQ(platform::CreateReplacement("APPLY.KOV").error, platform::kAccessDenied);
  EXPECT_EQ(ReadText("APPLY.KOV"), linked_earlier);
  EXPECT_EQ(Entries(), std::vector<std::string>{"APPLY.KOV"});
  fs::current_path(dir_);
}

}  // namespace
