// Signals at random moments of a run that walks every screen: the run ends as Ctrl-Break
// does (255), APPLY.KOV is either the old file or a whole new record, and the save's
// temporary file never stays behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "tests/support/run_headless.h"

namespace {

using testing_support::MakeTempDirectory;
using testing_support::ReadFileText;

std::string WalkScript(const std::string& dir, int seed) {
  const std::string path = dir + "/walk.keys";
  const std::string command = std::string(SOAK_SCRIPT_BINARY) + " " + std::to_string(seed) + " 400000 > " + path;
  EXPECT_EQ(std::system(command.c_str()), 0);
  return path;
}

// Starts kovapply headless in dir, signals it after delay, and returns its exit code.
int RunAndSignal(const std::string& dir, const std::string& script, int signal_number,
                 std::chrono::milliseconds delay) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    execl(KOVAPPLY_BINARY, KOVAPPLY_BINARY, "--headless", "--keys-file", script.c_str(), "--max-frames",
          "400000", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::this_thread::sleep_for(delay);
  kill(child, signal_number);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Signals, AtRandomMomentsTheFileIsOldOrWholeNew) {
  const std::string dir = MakeTempDirectory("signals");
  // An old application that must survive unless a whole new one replaces it.
  std::string old_record(522, '\0');
  old_record[0] = 3;
  old_record.replace(1, 3, "old");
  std::mt19937 random(7);
  const std::string script = WalkScript(dir, 3);
  int interrupted = 0;
  for (int run = 0; run < 18; ++run) {
    {
      std::FILE* file = std::fopen((dir + "/APPLY.KOV").c_str(), "wb");
      ASSERT_NE(file, nullptr);
      std::fwrite(old_record.data(), 1, old_record.size(), file);
      std::fclose(file);
    }
    // Every signal whose default action ends a process, but the faults (SIGSEGV ...).
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGPWR};
    const int signal_number = signals[run % std::size(signals)];
    const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(200, 1500)(random));
    // (From 200 ms on: a signal in the first milliseconds, before the front end has set its
    // handlers, ends the process the default way.)
    const int code = RunAndSignal(dir, script, signal_number, delay);
    // 255 when the signal came in time; 124 when the whole walk ran first.
    EXPECT_TRUE(code == 255 || code == 124) << "run " << run << " code " << code;
    if (code == 255) ++interrupted;
    const std::string record = ReadFileText(dir + "/APPLY.KOV");
    ASSERT_EQ(record.size(), 522u) << "run " << run;
    EXPECT_TRUE(record == old_record || record[0] == 35) << "run " << run;
    EXPECT_FALSE(testing_support::HasTemporarySaveFile(dir)) << "run " << run;
  }
  EXPECT_GT(interrupted, 0);
}

}  // namespace
