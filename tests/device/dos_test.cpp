// DOS's file calls over the system's: the opens DOS refuses (a read-only file for writing,
// root too; a FIFO, without waiting; a name with a path), a bad handle, and the write of no
// bytes that cuts a file.
#include "device/dos.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_headless.h"

namespace {

namespace dos = device::dos;
namespace fs = std::filesystem;

class Dos : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(testing_support::MakeTempDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  void TearDown() override {
    dos::CloseAll();
    fs::current_path(previous_);
  }

 private:
  fs::path previous_;
};

TEST_F(Dos, OpensDosRefuses) {
  std::ofstream("READONLY.TXT") << "text";
  ::chmod("READONLY.TXT", 0444);
  ASSERT_EQ(::mkfifo("FIFO", 0644), 0);
  struct Case {
    const char* name;
    dos::Access access;
    uint16_t error;
  };
  const Case cases[] = {
      {"READONLY.TXT", dos::Access::kRead, 0},
      {"READONLY.TXT", dos::Access::kWrite, 5},
      {"READONLY.TXT", dos::Access::kReadWrite, 5},
      {"FIFO", dos::Access::kRead, 5},
      {"FIFO", dos::Access::kWrite, 5},
      {"MISSING.TXT", dos::Access::kRead, 2},
      {"../APPLY.KOV", dos::Access::kRead, 3},
      {"C:APPLY.KOV", dos::Access::kRead, 3},
      {"", dos::Access::kRead, 3},
  };
  for (const Case& c : cases) {
    const dos::Result opened = dos::Open(c.name, c.access);
    EXPECT_EQ(opened.error, c.error) << c.name << " " << static_cast<int>(c.access);
    if (opened.error == 0) {
      EXPECT_EQ(dos::Close(opened.value), 0);
    }
  }
  uint8_t byte = 0;
  EXPECT_EQ(dos::Read(19, &byte, 1).error, 6);
  EXPECT_EQ(dos::Close(5), 6);
}

TEST_F(Dos, WriteOfNoBytesCutsTheFileAtItsPosition) {
  std::ofstream("LONG.TXT") << "0123456789";
  const dos::Result opened = dos::Open("LONG.TXT", dos::Access::kReadWrite);
  ASSERT_EQ(opened.error, 0);
  char head[4];
  ASSERT_EQ(dos::Read(opened.value, head, 4).value, 4);
  EXPECT_EQ(dos::Write(opened.value, nullptr, 0).error, 0);
  EXPECT_EQ(dos::Close(opened.value), 0);
  EXPECT_EQ(fs::file_size("LONG.TXT"), 4u);
}

}  // namespace
