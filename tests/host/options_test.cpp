#include <gtest/gtest.h>

#include "host/core/options.h"

namespace {

TEST(Options, HostOptionsAreTakenOffTheProgramArguments) {
  const char* argv[] = {"kovapply", "--headless", "x", "--keys", "Enter", "--max-frames=9", "/#"};
  host::HostOptions options;
  std::string error;
  ASSERT_TRUE(host::ParseCommandLine(7, argv, options, error)) << error;
  EXPECT_EQ(options.front_end, host::FrontEndKind::kHeadless);
  EXPECT_EQ(options.key_script, "Enter");
  EXPECT_EQ(options.max_frames, 9);
  EXPECT_EQ(options.program_arguments, (std::vector<std::string>{"x", "/#"}));
}

TEST(Options, HelpAndRepeatsThatAgree) {
  const char* argv[] = {"kovapply", "-h", "--headless", "--headless", "--keys", "a", "--keys", "b"};
  host::HostOptions options;
  std::string error;
  ASSERT_TRUE(host::ParseCommandLine(8, argv, options, error)) << error;
  EXPECT_TRUE(options.show_help);
  EXPECT_EQ(options.key_script, "b");
  EXPECT_TRUE(options.program_arguments.empty()) << "-h is the host's";
}

TEST(Options, BadOptionsSayWhy) {
  const std::pair<std::vector<const char*>, std::string> cases[] = {
      {{"kovapply", "--nope"}, "unknown option --nope"},
      {{"kovapply", "--keys"}, "--keys needs a value"},
      {{"kovapply", "--max-frames", "ten"}, "'ten'"},
      {{"kovapply", "--inbox="}, "--inbox needs a folder"},
      // Values that cannot be right.
      {{"kovapply", "--headless", "--keys-file="}, "--keys-file needs a file name"},
      {{"kovapply", "--dump-text", ""}, "--dump-text needs a file name"},
      {{"kovapply", "--dump-attrs="}, "--dump-attrs needs a file name"},
      {{"kovapply", "--screenshot="}, "--screenshot needs a file name"},
      {{"kovapply", "--headless", "--wav="}, "--wav needs a file name"},
      {{"kovapply", "--opl="}, "--opl needs an emulator's name"},
      {{"kovapply", "--door="}, "option --door needs the dropfile"},
      {{"kovapply", "--baud", "49"}, "option --baud needs bits a second from 50 up, not '49'"},
      {{"kovapply", "--nope\x1b[2J\x07"}, "unknown option --nope\\x1B[2J\\x07 "},
      {{"kovapply", "--colours", "88"}, "option --colours needs 16, 256 or 24bit, not '88'"},
      {{"kovapply", "--node", "0"}, "option --node needs a node number from 1 to 65535, not '0'"},
      {{"kovapply", "--log="}, "option --log needs a file name"},
      // Pairs that cannot both hold, both named.
      {{"kovapply", "--terminal", "--headless"}, "--terminal and --headless cannot both be given"},
      {{"kovapply", "--window", "--terminal"}, "--window and --terminal cannot both be given"},
      {{"kovapply", "--headless", "--keys", "Enter", "--keys-file", "k"}, "--keys and --keys-file cannot both"},
      {{"kovapply", "--cp437", "--window"}, "--cp437 is for the terminal; it cannot go with --window"},
      {{"kovapply", "--headless", "--no-blink"}, "--no-blink is for the terminal; it cannot go with --headless"},
      {{"kovapply", "--window", "--keys", "Enter"}, "--keys cannot go with --window: it needs --headless"},
      {{"kovapply", "--wav", "a.wav"}, "--wav needs --headless"},
      {{"kovapply", "--telnet", "--window"}, "--telnet runs in the terminal front end, not with --window"},
      {{"kovapply", "--scaling", "CRT"}, "--scaling needs sharp, smooth, whole or crt, not 'CRT'"},
      {{"kovapply", "--headless", "--scaling=crt"}, "--scaling is for the window; it cannot go with --headless"},
      {{"kovapply", "--scaling=sharp", "--terminal"}, "--scaling is for the window; it cannot go with --terminal"},
      {{"kovapply", "--scaling=smooth", "--telnet"}, "--scaling is for the window; it cannot go with --telnet"},
      {{"kovapply", "--headless", "--baud=300"}, "--baud runs in the terminal front end, not with --headless"},
      {{"kovapply", "--headless", "--colours=256"}, "--colours is for the terminal; it cannot go with --headless"},
      {{"kovapply", "--connect", "127.0.0.1:23", "--window"}, "--connect runs in the terminal front end"},
  };
  for (const auto& [argv, message] : cases) {
    host::HostOptions options;
    std::string error;
    EXPECT_FALSE(host::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error));
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

// A call's options choose the terminal; an inbox alone chooses nothing.
TEST(Options, ACallRunsInTheTerminal) {
  const std::pair<std::vector<const char*>, host::FrontEndKind> cases[] = {
      {{"kovapply", "--telnet"}, host::FrontEndKind::kTerminal},
      {{"kovapply", "--door", "DOOR32.SYS"}, host::FrontEndKind::kTerminal},
      {{"kovapply", "--baud=2400"}, host::FrontEndKind::kTerminal},
      {{"kovapply", "--connect", "127.0.0.1:2323"}, host::FrontEndKind::kTerminal},
      {{"kovapply", "--inbox", "in"}, host::FrontEndKind::kAuto},
  };
  for (const auto& [argv, front_end] : cases) {
    host::HostOptions options;
    std::string error;
    ASSERT_TRUE(host::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    EXPECT_EQ(options.front_end, front_end) << argv[1];
  }
}

// A time is minutes, or seconds, minutes or hours with a unit; anything else is refused.
// Each look by its command-line name, with the window or no front end given.
TEST(Options, TheWindowsLookAtTheStart) {
  for (const char* name : {"sharp", "smooth", "whole", "crt"}) {
    const char* argv[] = {"kovapply", "--scaling", name, "--window"};
    host::HostOptions options;
    std::string error;
    ASSERT_TRUE(host::ParseCommandLine(4, argv, options, error)) << name << ": " << error;
    EXPECT_EQ(options.scaling, name);
    ASSERT_TRUE(host::ParseCommandLine(3, argv, options, error)) << name << ": " << error;
    EXPECT_EQ(options.scaling, name);
  }
}

TEST(Options, TimesOfACall) {
  const std::pair<const char*, int64_t> good[] = {{"45", 2700}, {"90s", 90}, {"10m", 600}, {"2h", 7200}, {"0", 0}};
  for (const auto& [text, seconds] : good) {
    const std::string option = std::string("--idle-limit=") + text;
    const char* argv[] = {"kovapply", option.c_str(), "--time-limit", text};
    host::HostOptions options;
    std::string error;
    ASSERT_TRUE(host::ParseCommandLine(4, argv, options, error)) << text << ": " << error;
    EXPECT_EQ(options.idle_limit_seconds, seconds) << text;
    EXPECT_EQ(options.time_limit_seconds, seconds) << text;
  }
  for (const char* text : {"-1", "1.5", "s", "10x", "", "99999999h", "1 m"}) {
    const char* argv[] = {"kovapply", "--time-limit", text};
    host::HostOptions options;
    std::string error;
    EXPECT_FALSE(host::ParseCommandLine(3, argv, options, error)) << text;
    EXPECT_NE(error.find(std::string("'") + text + "'"), std::string::npos) << error;
  }
}

// Where a call connects is the command line's alone: a numeric address or localhost, never
// a name that a lookup (or whoever answers it) would turn into an address.
TEST(Options, ConnectTakesOnlyANumericAddress) {
  const struct {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
  } cases[] = {
      {"127.0.0.1:2323", "127.0.0.1", 2323}, {"localhost:23", "127.0.0.1", 23}, {"[::1]:65535", "::1", 65535},
      {"10.0.0.7:1", "10.0.0.7", 1},         {"bbs.example:23", nullptr, 0},    {"127.0.0.1", nullptr, 0},
      {"127.0.0.1:0", nullptr, 0},           {"127.0.0.1:65536", nullptr, 0},   {"256.0.0.1:23", nullptr, 0},
      {"127.0.0:23", nullptr, 0},            {"::1:23", nullptr, 0},            {"[::1;id]:23", nullptr, 0},
      {":23", nullptr, 0},                   {"127.0.0.1:23x", nullptr, 0},     {"127.0.0.1.:23", nullptr, 0},
  };
  for (const auto& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(host::ParseAddress(c.text, host, port), c.host != nullptr) << c.text;
    if (c.host) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
    const std::string option = std::string("--connect=") + c.text;
    const char* argv[] = {"kovapply", option.c_str()};
    host::HostOptions options;
    std::string error;
    EXPECT_EQ(host::ParseCommandLine(2, argv, options, error), c.host != nullptr) << c.text << ": " << error;
  }
}

TEST(Options, ColoursNodeAndLog) {
  const char* argv[] = {"kovapply", "--colours", "24bit", "--node=12", "--log", "door.log"};
  host::HostOptions options;
  std::string error;
  ASSERT_TRUE(host::ParseCommandLine(6, argv, options, error)) << error;
  EXPECT_EQ(options.colours, host::kTrueColours);
  EXPECT_EQ(options.node, 12);
  EXPECT_EQ(options.log_path, "door.log");
}

}  // namespace
