// The file layer in-process: pending results, the temporary file on every way out,
// and saving twice in one run.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "device/dos.h"
#include "platform/files.h"
#include "device/runtime.h"
#include "form/application_file.h"
#include "tests/form/form_run.h"
#include "tests/support/machine_fixture.h"

namespace form_tests {
namespace {

using testing_support::Halted;

class ApplicationFile : public testing_support::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    previous_ = std::filesystem::current_path();
    dir_ = testing_support::MakeTempDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::current_path(dir_);
    form::Application = {};
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    MachineTest::TearDown();
  }
  std::vector<uint8_t> Saved() { return ReadBytes(dir_ + "/APPLY.KOV"); }
  std::string dir_;

 private:
  std::filesystem::path previous_;
};

TEST_F(ApplicationFile, MissingFileLeavesTheRecordEmpty) {
  form::Application.Handle.length = 3;  // shows that the load does not touch it
  form::LoadApplication();
  EXPECT_EQ(device::PendingIOResult(), 0);
  EXPECT_EQ(form::Application.Handle.length, 3);
}

TEST_F(ApplicationFile, LoadCutsDamagedLengths) {
  std::vector<uint8_t> record = MakeRecord({{"Handle", "Zed"}});
  record[Spot("Handle").offset] = 99;
  WriteBytes("APPLY.KOV", record);
  form::LoadApplication();
  EXPECT_EQ(form::Application.Handle.length, 25);
  EXPECT_EQ(form::Application.Handle.view().substr(0, 3), "Zed");
}

TEST_F(ApplicationFile, PendingResultStopsTheSave) {
  WriteBytes("APPLY.KOV", MakeRecord({{"Handle", "Earlier"}}));
  device::SetIOResult(152);
  form::CreateApplicationFile();
  try {
    form::SaveApplication();
    FAIL() << "the save's CheckIO should end the program";
  } catch (const Halted& halted) {
    EXPECT_EQ(halted.code, 152);
  }
  EXPECT_EQ(standard_output.substr(0, 18), "Runtime error 152 ");
  EXPECT_EQ(TextAt(Saved(), "Handle"), "Earlier");
  EXPECT_EQ(DirectoryEntries(dir_), std::vector<std::string>{"APPLY.KOV"});
}

// Whatever ends the program between the two steps leaves no file behind: a halt (its exit
// steps run) and, where the file system has files with no name, SIGKILL (nothing runs): the
// new record has no name until the save renames it into place. Elsewhere the killed save
// leaves its temporary file, and the next save clears it.
TEST_F(ApplicationFile, EndingBetweenCreateAndSaveLeavesNoFile) {
  for (const bool unnamed : {true, false}) {
    platform::AllowUnnamedFiles(unnamed);
    WriteBytes("APPLY.KOV", MakeRecord({{"Handle", "Earlier"}}));
    form::CreateApplicationFile();
    EXPECT_THROW(device::Halt(255), Halted);
    EXPECT_EQ(DirectoryEntries(dir_), std::vector<std::string>{"APPLY.KOV"}) << unnamed;
    const pid_t child = fork();
    if (child == 0) {
      form::Application.Handle = device::MakeShortString<25>("Killed");
      form::CreateApplicationFile();
      kill(getpid(), SIGKILL);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::vector<std::string> after_kill =
        unnamed ? std::vector<std::string>{"APPLY.KOV"} : std::vector<std::string>{"APPLY.$00", "APPLY.KOV"};
    EXPECT_EQ(DirectoryEntries(dir_), after_kill);
    EXPECT_EQ(TextAt(Saved(), "Handle"), "Earlier") << unnamed;
    form::Application.Handle = device::MakeShortString<25>("Next");
    form::CreateApplicationFile();
    form::SaveApplication();
    EXPECT_EQ(DirectoryEntries(dir_), std::vector<std::string>{"APPLY.KOV"}) << unnamed;
    EXPECT_EQ(TextAt(Saved(), "Handle"), "Next") << unnamed;
  }
  platform::AllowUnnamedFiles(true);
}

TEST_F(ApplicationFile, SavingTwiceKeepsTheLastRecord) {
  WriteBytes("APPLY.KOV", std::vector<uint8_t>(600, 'A'));
  form::LoadApplication();
  for (const char* handle : {"First", "Second"}) {
    form::Application.Handle = device::MakeShortString<25>(handle);
    form::CreateApplicationFile();
    form::SaveApplication();
    EXPECT_EQ(device::PendingIOResult(), 0);
  }
  const std::vector<uint8_t> saved = Saved();
  ASSERT_EQ(saved.size(), kRecordSize);
  EXPECT_EQ(TextAt(saved, "Handle"), "Second");
  EXPECT_EQ(TextAt(saved, "Affils"), std::string(25, 'A'));
  EXPECT_EQ(DirectoryEntries(dir_), std::vector<std::string>{"APPLY.KOV"});
}

}  // namespace
}  // namespace form_tests
