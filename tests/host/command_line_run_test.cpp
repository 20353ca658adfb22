// The command line as the binary takes it: help, values that cannot be right, output files
// that cannot be written, and standard output on a pipe nobody reads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_headless.h"

namespace {

using testing_support::MakeTempDirectory;
using testing_support::RunKovapply;

TEST(CommandLine, DashHPrintsTheHelp) {
  const auto run = RunKovapply({"-h"}, MakeTempDirectory("dash-h"));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.standard_output.starts_with("Usage: kovapply")) << run.standard_output;
}

TEST(CommandLine, AKeyScriptFileThatCannotBeAScriptIsRefused) {
  const std::string dir = MakeTempDirectory("keys-file-directory");
  const std::pair<std::string, std::string> cases[] = {
      {dir, ": Is a directory"},
      {"/dev/zero", ": it is larger than the 4 MiB a key script may be"},  // read no further than that
  };
  for (const auto& [path, why] : cases) {
    const auto run = RunKovapply({"--headless", "--keys-file", path}, dir);
    EXPECT_EQ(run.exit_code, 2) << path;
    EXPECT_NE(run.standard_error.find("cannot read the key script " + path + why), std::string::npos)
        << run.standard_error;
  }
  // An editor's byte-order mark before the first token is no key.
  std::ofstream(dir + "/marked.keys") << "\xEF\xBB\xBFwait:1 Down";
  const auto marked = RunKovapply({"--headless", "--keys-file", dir + "/marked.keys", "--max-frames", "10"}, dir);
  EXPECT_EQ(marked.exit_code, 124) << marked.standard_error;
}

// Every output file that cannot be written is said with its name, and the run, which would
// have ended with 124, ends with 74; a code that says what ended the program stays.
TEST(CommandLine, OutputFilesThatCannotBeWrittenAreSaidAndChangeTheCode) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
  };
  const Case cases[] = {
      {{"--wav", "/dev/full"}, 74},
      {{"--dump-text", "/dev/full"}, 74},
      {{"--dump-attrs", "/dev/full"}, 74},
      {{"--screenshot", "/dev/full"}, 74},
      {{"--keys", "wait:5 text:/dev/full"}, 74},
      {{"--keys", "wait:5 png:/dev/full"}, 74},
      {{"--wav", "/dev/full", "--short-file"}, 100},  // the run-time error's code stays
  };
  for (const Case& c : cases) {
    const std::string dir = MakeTempDirectory("output-failure");
    std::vector<std::string> arguments = {"--headless", "--max-frames", "300"};
    for (const std::string& argument : c.arguments)
      if (argument == "--short-file") std::ofstream(dir + "/APPLY.KOV");  // 0 bytes: error 100 at start
      else arguments.push_back(argument);
    const auto run = RunKovapply(arguments, dir);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments[1] << ": " << run.standard_error;
    EXPECT_NE(run.standard_error.find("cannot write /dev/full: No space left on device"), std::string::npos)
        << c.arguments[1] << ": " << run.standard_error;
  }
}

// A run-time error printed to a pipe whose reader has gone ends with the error's code.
TEST(CommandLine, AClosedPipeOnStandardOutputKeepsTheExitCode) {
  const std::string dir = MakeTempDirectory("closed-pipe");
  std::ofstream(dir + "/APPLY.KOV");  // 0 bytes: run-time error 100 at start
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0 || dup2(pipe_ends[1], STDOUT_FILENO) < 0) _exit(127);
    const int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDERR_FILENO) < 0) _exit(127);
    signal(SIGPIPE, SIG_DFL);  // as a shell starts it
    execl(KOVAPPLY_BINARY, KOVAPPLY_BINARY, "--headless", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 100);
}

// A name given on the command line may hold bytes that act on a terminal (an xterm's title,
// a clear, a lone high byte): every message that names it shows them escaped.
TEST(CommandLine, NamesInMessagesAreShownEscaped) {
  const std::string dir = MakeTempDirectory("hostile-names");
  const std::string hostile = "x\x1b]0;owned\x07\x1b[2J\xff";
  const std::string missing = dir + "/none/" + hostile;
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--inbox", missing, "--max-frames", "5"},
      {"--door", missing},
      {"--headless", "--dump-text", missing, "--max-frames", "5"},
      {"--headless", "--dump-attrs", missing, "--max-frames", "5"},
      {"--headless", "--screenshot", missing, "--max-frames", "5"},
      {"--headless", "--wav", missing, "--max-frames", "5"},
      {"--headless", "--keys", "wait:2 text:" + missing, "--max-frames", "5"},
      {"--headless", "--keys-file", missing},
      {"--headless", "--opl", hostile},
  };
  for (const auto& arguments : cases) {
    const auto run = RunKovapply(arguments, dir);
    EXPECT_NE(run.exit_code, 0) << arguments[1];
    EXPECT_EQ(run.standard_error.find_first_of("\x1b\x07\xff"), std::string::npos) << arguments[1] << ": "
                                                                                   << run.standard_error;
    EXPECT_NE(run.standard_error.find("x\\x1B]0;owned\\x07\\x1B[2J\\xFF"), std::string::npos)
        << arguments[1] << ": " << run.standard_error;
  }
  // The display's name, where no display answers.
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  setenv("DISPLAY", (":" + hostile).c_str(), 1);
  const auto window = RunKovapply({"--window"}, dir);
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  else unsetenv("DISPLAY");
  EXPECT_EQ(window.exit_code, 2) << window.standard_error;
  EXPECT_EQ(window.standard_error.find_first_of("\x1b\x07\xff"), std::string::npos) << window.standard_error;
}

// A dump named as a FIFO that nothing reads: no open waits for a reader for ever. The end
// dump is said and the run ends with 74; the WAV, written from the start, stops the start.
TEST(CommandLine, AFifoThatNothingReadsHangsNothing) {
  const std::string dir = MakeTempDirectory("fifo-dump");
  ASSERT_EQ(mkfifo((dir + "/dump").c_str(), 0600), 0);
  const std::pair<std::string, int> cases[] = {{"--dump-text", 74}, {"--screenshot", 74}, {"--wav", 2}};
  for (const auto& [option, code] : cases) {
    const auto run = RunKovapply({"--headless", "--max-frames", "5", option, dir + "/dump"}, dir);
    EXPECT_EQ(run.exit_code, code) << option << ": " << run.standard_error;
    EXPECT_NE(run.standard_error.find("cannot write " + dir + "/dump: it is a FIFO that nothing reads"),
              std::string::npos) << option << ": " << run.standard_error;
  }
}

}  // namespace
