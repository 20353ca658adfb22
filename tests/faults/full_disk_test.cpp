// A full disk: APPLY.KOV on a small file system that has no room for the new record. The
// save fails as a short write (101) after the notice, and the old file stays as it was.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include "tests/support/run_headless.h"

namespace {

using testing_support::MakeTempDirectory;
using testing_support::ReadFileText;
using testing_support::RunHeadless;

TEST(FullDisk, SaveFailsWith101AndKeepsTheOldFile) {
  const std::string dir = MakeTempDirectory("full-disk");
  if (mount("kovtmp", dir.c_str(), "tmpfs", 0, "size=8k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
  const std::string old_record = [] {
    std::string r(522, '\0');
    r[0] = 3;
    r.replace(1, 3, "old");
    return r;
  }();
  std::ofstream(dir + "/APPLY.KOV", std::ios::binary) << old_record;
  {
    // Fill what is left of the file system.
    std::ofstream filler(dir + "/filler", std::ios::binary);
    const std::string block(512, 'x');
    for (int i = 0; i < 64 && filler; ++i) filler << block << std::flush;
  }
  std::string form = "wait:60 Enter wait:30 ";
  for (int field = 0; field < 9; ++field) form += "\"a\" Enter ";
  form += "n n \"p\" Enter \"w\" Enter y wait:10 Space wait:10";
  const auto result = RunHeadless({"--keys", form, "--max-frames", "20000"}, dir);
  const std::string record = ReadFileText(dir + "/APPLY.KOV");
  const bool temporary_left = testing_support::HasTemporarySaveFile(dir);
  umount(dir.c_str());
  EXPECT_EQ(result.exit_code, 101) << result.standard_error;
  EXPECT_TRUE(result.standard_output.starts_with("Runtime error 101 at ")) << result.standard_output;
  EXPECT_EQ(record, old_record);
  EXPECT_FALSE(temporary_left);
}

}  // namespace
