// A door over an inherited socket (a socket pair, as a board hands one over with
// DOOR32.SYS): the whole call, the calls the door refuses, the limits, a caller who
// hangs up anywhere, a slow reader and the modem pace.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "tests/calls/caller.h"
#include "tests/calls/door_node.h"
#include "tests/calls/dropfile_texts.h"
#include "tests/form/form_run.h"
#include "tests/support/mini_terminal.h"
#include "tests/support/run_headless.h"

namespace {

using calls_tests::Caller;
using calls_tests::Entries;
using calls_tests::EnvironmentFor;
using calls_tests::kDoorFd;
using calls_tests::kStart;
using calls_tests::NoCallDirectoryLeft;
using calls_tests::Seconds;
using calls_tests::TypedForm;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

// A node whose DOOR32.SYS gives the caller's socket.
struct Node : calls_tests::Node {
  explicit Node(const std::string& name, const std::string& comm = "2", const std::string& minutes = "45",
                const std::string& emulation = "1", const std::string& handle = std::to_string(kDoorFd))
      : calls_tests::Node(name, "DOOR32.SYS", calls_tests::Door32(comm, handle, minutes, emulation)) {}
};

TEST(DoorCall, TheWholeCallOverTheBoardsSocket) {
  const Node node("door_whole");
  Caller caller;
  ASSERT_TRUE(caller.Start(node.dir, node.Door(), kDoorFd));
  ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << caller.error_text();
  caller.Type("\r");
  ASSERT_TRUE(caller.ReadUntil("Handle:", milliseconds(5000)));
  // The client reports a new size to the board, which negotiated it, and a no-operation:
  // the protocol's bytes, never keys.
  caller.Send("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0\xff\xf1"s);
  caller.Type(TypedForm());
  ASSERT_TRUE(caller.ReadUntil("UPL0AD APPLY.KOV", milliseconds(5000)));
  caller.Type("x");
  caller.Read(milliseconds(500));
  caller.Send("\x1b[B");
  caller.Read(milliseconds(100));
  caller.Send("\x1b[B\x1b[B\x1b[B");  // a burst, as a laggy link delivers it
  caller.Read(milliseconds(300));
  caller.Type("\r");
  caller.Read(milliseconds(1000));
  caller.Type("x");  // ends the banner
  EXPECT_EQ(caller.Wait(milliseconds(10000)), 0) << caller.error_text();
  const std::vector<std::string> kept = Entries(node.inbox);
  ASSERT_EQ(kept.size(), 1u) << caller.error_text();
  EXPECT_EQ(form_tests::ReadBytes(node.inbox + "/" + kept[0]), calls_tests::HeadlessRecord());
  EXPECT_NE(kept[0].find("-n3-"), std::string::npos) << "the node is in the name";
  const std::string log = caller.error_text();
  EXPECT_NE(log.find("kovapply: node 3: zed (Zed Kool) in the door, 45 minutes left\n"), std::string::npos) << log;
  EXPECT_NE(log.find("kovapply: node 3: application kept as "), std::string::npos) << log;
  EXPECT_TRUE(NoCallDirectoryLeft(node.tmp));
  EXPECT_EQ(Entries(node.dir), std::vector<std::string>{"DOOR32.SYS"}) << "nothing in the node's directory";
  // The board has negotiated with its caller: the door says nothing of the protocol.
  EXPECT_EQ(caller.protocol_received(), 0);
}

// The log's line says the node and who called, as a board's sysop needs to find the call.
TEST(DoorCall, CallsTheDoorCannotServeAreRefusedWithAWord) {
  const struct {
    const char* name;
    std::string comm, minutes, emulation, handle;
    const char* to_caller;  // what the caller reads, or nothing
    const char* to_log;
  } cases[] = {
      {"a serial line", "1", "45", "1", std::to_string(kDoorFd), nullptr,
       "node 3: zed (Zed Kool): DOOR32.SYS says the caller is on a serial line (comm type 1)"},
      {"ASCII only", "2", "45", "0", std::to_string(kDoorFd), "Sorry, the KOV application needs ANSI graphics",
       "node 3: zed (Zed Kool): the caller's client shows no ANSI"},
      {"no time left", "2", "0", "1", std::to_string(kDoorFd), "you have no time left",
       "node 3: zed (Zed Kool): the caller has no time left"},
      {"a handle that is no socket", "2", "45", "1", "2", nullptr,
       "node 3: DOOR32.SYS gives socket handle 2, which is not an open socket"},
      {"a dropfile that cannot be read", "2", "45", "ANSI", std::to_string(kDoorFd),
       "Sorry, the KOV application cannot start: the board's dropfile cannot be read.", "line 10: emulation"},
  };
  for (const auto& c : cases) {
    const Node node("door_refused", c.comm, c.minutes, c.emulation, c.handle);
    Caller caller;
    ASSERT_TRUE(caller.Start(node.dir, node.Door(), kDoorFd));
    EXPECT_EQ(caller.Wait(kStart), 2) << c.name;
    caller.Read(milliseconds(100));
    if (c.to_caller) {
      EXPECT_NE(caller.screen().find(c.to_caller), std::string::npos) << c.name << ": " << caller.screen();
    }
    EXPECT_NE(caller.error_text().find(c.to_log), std::string::npos) << c.name << ": " << caller.error_text();
    EXPECT_TRUE(Entries(node.inbox).empty()) << c.name;
    EXPECT_TRUE(NoCallDirectoryLeft(node.tmp)) << c.name;
  }
}

TEST(DoorCall, LimitsEndTheCallWithinASecondOfTheirTime) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    const char* keys;  // typed once the menu is up; the limit counts from the last
    double limit;
    const char* line;
    const char* words;  // for the caller
  } cases[] = {
      {"the time limit in the menu", {"--time-limit", "2s"}, "", 2, "time is up (2 seconds): the call ends",
       "Sorry, your time is up (2 seconds): the KOV application ends."},
      {"the idle limit in the form", {"--idle-limit", "1s"}, "\rZed", 1, "no key for 1 second: the call ends",
       "Sorry, no key for 1 second: the KOV application ends."},
      {"the idle limit in the roster", {"--idle-limit", "1s"}, "\x1b[B\x1b[B\r", 1, "no key for 1 second",
       "Sorry, no key for 1 second"},
  };
  for (const auto& c : cases) {
    const Node node("door_limits");
    Caller caller;
    const auto started = Clock::now();
    ASSERT_TRUE(caller.Start(node.dir, node.Door(c.options), kDoorFd));
    ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << c.name;
    const auto shown = Clock::now();
    caller.Send(c.keys);
    const auto typed = Clock::now();
    EXPECT_EQ(caller.Wait(milliseconds(10000)), 255) << c.name;
    const auto ended = Clock::now();
    const auto from = *c.keys ? typed : started;
    EXPECT_GE(Seconds(ended - from), c.limit) << c.name << ": not before its time";
    EXPECT_LE(Seconds(ended - (*c.keys ? typed : shown)), c.limit + 1.0) << c.name << ": within a second";
    EXPECT_NE(caller.error_text().find(c.line), std::string::npos) << c.name << ": " << caller.error_text();
    caller.Read(milliseconds(100));
    EXPECT_NE(caller.screen().find("\r\n"s + c.words), std::string::npos) << c.name << ": the caller is told";
    EXPECT_TRUE(Entries(node.inbox).empty()) << c.name;
    EXPECT_TRUE(NoCallDirectoryLeft(node.tmp)) << c.name;
  }
}

TEST(DoorCall, AHangUpAnywhereEndsTheCallWithinASecond) {
  const struct {
    const char* name;
    std::string keys;  // typed before the line drops
    size_t kept;       // records in the inbox afterwards
  } cases[] = {
      {"mid-form", "\rZed Ko", 0},
      {"in the roster", "\x1b[B\x1b[B\r", 0},
      {"mid-save", "\r" + TypedForm() + "x", 1},
  };
  for (const auto& c : cases) {
    const Node node("door_hang_up");
    Caller caller;
    ASSERT_TRUE(caller.Start(node.dir, node.Door(), kDoorFd));
    ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << c.name;
    caller.Type(c.keys.substr(0, c.keys.size() - 1));
    caller.Read(milliseconds(c.kept ? 1000 : 300));
    caller.Send(c.keys.substr(c.keys.size() - 1));  // the notice's last key starts the save
    caller.HangUp();
    const auto dropped = Clock::now();
    const int code = caller.Wait(milliseconds(5000));
    EXPECT_LE(Seconds(Clock::now() - dropped), 1.0) << c.name;
    EXPECT_EQ(code, 255) << c.name;
    const std::vector<std::string> kept = Entries(node.inbox);
    EXPECT_EQ(kept.size(), c.kept) << c.name;
    for (const std::string& name : kept) {
      EXPECT_NE(name[0], '.') << c.name << ": a partial delivery";
      EXPECT_EQ(std::filesystem::file_size(node.inbox + "/" + name), 522u) << c.name;
    }
    EXPECT_TRUE(NoCallDirectoryLeft(node.tmp)) << c.name;
    EXPECT_NE(caller.error_text().find("the caller hung up"), std::string::npos) << c.name;
  }
}

// The program saves once the saved notice's key is pressed: a caller who confirmed and
// is gone while the notice shows (his line dropped, his terminal hung up, the idle limit)
// has his application kept all the same, as that key would have kept it.
TEST(DoorCall, ACallThatEndsOnTheSavedNoticeKeepsTheApplication) {
  const struct {
    const char* name;
    bool pty;                      // a board's pseudo-terminal, which hangs up with SIGHUP
    std::vector<std::string> more;
    const char* log;
  } cases[] = {
      {"the line drops", false, {}, "the caller hung up"},
      {"the terminal hangs up", true, {}, "the caller hung up"},
      {"the idle limit", false, {"--idle-limit", "2s"}, "no key for 2 seconds"},
  };
  const std::vector<uint8_t> expected = calls_tests::HeadlessRecord();
  for (const auto& c : cases) {
    calls_tests::CallerOptions options;
    options.pty = c.pty;
    const calls_tests::Node node("door_notice", c.pty ? "DOOR.SYS" : "DOOR32.SYS",
                                 c.pty ? calls_tests::kBoardDoorSys : calls_tests::Door32("2", "7", "45", "1"));
    Caller caller(options);
    ASSERT_TRUE(caller.Start(node.dir, node.Door(c.more), c.pty ? -1 : kDoorFd));
    ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << c.name << ": " << caller.error_text();
    caller.Type("\r");
    ASSERT_TRUE(caller.ReadUntil("Handle:", milliseconds(5000))) << c.name;
    caller.Type(TypedForm(), milliseconds(20));
    ASSERT_TRUE(caller.ReadUntil(calls_tests::kSavedNotice, milliseconds(10000))) << c.name << ": " << caller.screen();
    if (c.more.empty()) caller.HangUp();
    EXPECT_EQ(caller.Wait(milliseconds(5000)), 255) << c.name;
    const std::vector<std::string> kept = Entries(node.inbox);
    ASSERT_EQ(kept.size(), 1u) << c.name << ": " << caller.error_text();
    EXPECT_EQ(form_tests::ReadBytes(node.inbox + "/" + kept[0]), expected) << c.name;
    EXPECT_NE(caller.error_text().find(c.log), std::string::npos) << c.name << ": " << caller.error_text();
    EXPECT_TRUE(NoCallDirectoryLeft(node.tmp)) << c.name;
  }
}

// Telnet on standard input and output, as inetd and systemd hand a connection over: the
// terminal type picks the bytes, the reported size is held to the terminal's rule.
TEST(TelnetOnStandardIo, TheCallersTerminalPicksTheScreen) {
  const struct {
    const char* type;
    bool cp437;
    const char* glyph;  // the menu's top row's lower half block (DCh) as it is sent
    bool modem;         // at 2400 bit/s, where the negotiation's answers wait their turn
  } cases[] = {
      {"ANSI-BBS", true, "\xdc", false},
      {"SYNCTERM", true, "\xdc", false},
      {"XTERM-256COLOR", false, "\xe2\x96\x84", false},
      {"XTERM-256COLOR", false, "\xe2\x96\x84", true},
  };
  for (const auto& c : cases) {
    const Node node("telnet_type");
    calls_tests::CallerOptions options;
    options.terminal_type = c.type;
    options.cp437 = c.cp437;
    Caller caller(options);
    std::vector<std::string> arguments = {"--telnet", "--inbox", node.inbox};
    if (c.modem) arguments.insert(arguments.end(), {"--baud", "2400"});
    ASSERT_TRUE(caller.Start(node.dir, arguments, -1));
    // The menu's first row has blocks: at 2400 bit/s it comes in the first seconds.
    for (const auto until = Clock::now() + kStart;
         caller.screen().find(c.glyph) == std::string::npos && Clock::now() < until;)
      caller.Read(milliseconds(20));
    EXPECT_NE(caller.screen().find(c.glyph), std::string::npos) << c.type << ": " << caller.error_text();
    EXPECT_EQ(caller.screen().find(c.cp437 ? "\xe2\x96" : "\xdc"), std::string::npos) << c.type;
    kill(caller.pid(), SIGTERM);
    EXPECT_EQ(caller.Wait(milliseconds(5000)), 255) << c.type;
  }
  // A size too small: the caller is told, from what is known of his terminal alone (this
  // machine's tmux and display are not his), and asked to grow where his terminal takes it.
  const EnvironmentFor here({{"TMUX", "/tmp/tmux-0/default,1,0"}, {"DISPLAY", ":0"},
                             {"TERM", "linux"}});  // a terminal here that takes no requests
  for (const auto& [type, cp437] : {std::pair{"ANSI-BBS", true}, std::pair{"XTERM-256COLOR", false}}) {
    const Node node("telnet_size");
    calls_tests::CallerOptions options;
    options.terminal_type = type;
    options.cp437 = cp437;
    options.columns = 70;
    options.rows = 20;
    Caller caller(options);
    ASSERT_TRUE(caller.Start(node.dir, {"--telnet", "--inbox", node.inbox}, -1));
    ASSERT_TRUE(caller.ReadUntil("kovapply needs 80 x 24; this is 70 x 20.", kStart)) << caller.screen();
    caller.Read(milliseconds(200));
    EXPECT_TRUE(caller.Shows("Ctrl-C ends the call.")) << type;
    EXPECT_FALSE(caller.Shows("tmux")) << type;
    EXPECT_FALSE(caller.Shows("--window")) << type;
    EXPECT_EQ(caller.screen().find("\x1b[8;25;80t") != std::string::npos, !cp437) << type;
    caller.Send(std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9));  // NAWS 80 x 25
    EXPECT_TRUE(caller.ReadUntil("HELP ME!", milliseconds(5000))) << type;
  }
  {
    // A size no terminal has (a broken client) is not believed: the screen is drawn where
    // the caller sees it, not 32000 rows down.
    const Node node("telnet_huge");
    calls_tests::CallerOptions options;
    options.columns = options.rows = 0xFFFF;
    Caller caller(options);
    ASSERT_TRUE(caller.Start(node.dir, {"--telnet", "--inbox", node.inbox}, -1));
    ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << caller.screen();
    // Every cursor placement (CSI row ; column H) within the 80 x 25 the caller has.
    const std::string& sent = caller.screen();
    for (size_t at = sent.find("\x1b["); at != std::string::npos; at = sent.find("\x1b[", at + 1)) {
      int row = 0, column = 0;
      char end = 0;
      if (std::sscanf(sent.c_str() + at + 2, "%d;%d%c", &row, &column, &end) != 3 || end != 'H') continue;
      ASSERT_LE(row, 25) << sent.substr(at + 1, 12);
      ASSERT_LE(column, 80) << sent.substr(at + 1, 12);
    }
  }
}

// A telnet caller of 80 x 24 is shown the program in 24 rows, not refused; a client of
// xterm's kind is asked to grow once a call (a BBS client never), and one that grows is
// shown all 25 rows.
TEST(TelnetOnStandardIo, ACallerOf24RowsIsShownTheProgramAndAskedToGrowOnce) {
  const std::string grow = "\x1b[8;25;80t";
  // Row 25 placed (CSI 25 H or CSI 25 ; column H) from the byte at from on.
  const auto places_row_25 = [](const std::string& sent, size_t from) {
    return sent.find("\x1b[25H", from) != std::string::npos || sent.find("\x1b[25;", from) != std::string::npos;
  };
  for (const auto& [type, cp437] : {std::pair{"ANSI-BBS", true}, std::pair{"XTERM-256COLOR", false}}) {
    const Node node("telnet_24");
    calls_tests::CallerOptions options;
    options.terminal_type = type;
    options.cp437 = cp437;
    options.rows = 24;
    Caller caller(options);
    ASSERT_TRUE(caller.Start(node.dir, {"--telnet", "--inbox", node.inbox}, -1));
    ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << type << ": " << caller.screen();
    caller.Read(milliseconds(300));
    EXPECT_FALSE(caller.Shows("needs 80 x")) << type << ": not refused";
    EXPECT_FALSE(places_row_25(caller.screen(), 0)) << type << ": 24 rows";
    EXPECT_EQ(caller.screen().find(grow) != std::string::npos, !cp437) << type;
    const size_t before = caller.screen().size();
    caller.Send(std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9));  // NAWS 80 x 25
    caller.Read(milliseconds(1000));
    EXPECT_TRUE(places_row_25(caller.screen(), before)) << type << ": row 25 once it grew";
    caller.Send(std::string("\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0", 9));  // NAWS 80 x 24 again
    caller.Read(milliseconds(1000));
    EXPECT_EQ(caller.screen().find(grow), caller.screen().rfind(grow)) << type << ": asked once";
    kill(caller.pid(), SIGTERM);
    EXPECT_EQ(caller.Wait(milliseconds(5000)), 255) << type;
  }
}

// inetd leaves standard error on the socket: the board's log is not for the caller.
TEST(TelnetOnStandardIo, TheLogNeverReachesTheCaller) {
  const Node node("telnet_inetd");
  calls_tests::CallerOptions options;
  options.error_on_line = true;
  Caller caller(options);
  ASSERT_TRUE(caller.Start(node.dir, {"--telnet", "--inbox", node.inbox, "--idle-limit", "1s"}, -1));
  ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart));
  EXPECT_EQ(caller.Wait(milliseconds(5000)), 255);
  caller.Read(milliseconds(200));
  EXPECT_EQ(caller.screen().find("kovapply:"), std::string::npos);
  EXPECT_EQ(caller.screen().find("the call ends"), std::string::npos);
  // Nor does a call that cannot start (an inbox that is not there): the operator's, not his.
  Caller refused(options);
  ASSERT_TRUE(refused.Start(node.dir, {"--telnet", "--inbox", node.dir + "/missing"}, -1));
  EXPECT_EQ(refused.Wait(milliseconds(5000)), 2);
  refused.Read(milliseconds(200));
  EXPECT_EQ(refused.screen().find("inbox"), std::string::npos) << refused.screen();
}

// DOOR.SYS: the board gives the caller as pipes on standard input and output (it speaks
// telnet itself). The call runs over them, and the end of input is a hang-up.
TEST(DoorCall, DoorSysOnTheBoardsPipes) {
  const Node node("door_sys");
  std::ofstream(node.dir + "/DOOR.SYS", std::ios::binary)
      << calls_tests::DoorSys({{0, "COM1:"}, {3, "5"}, {9, "Rene Voss"}, {17, "600"}, {19, "GR"}, {35, "renev"}});
  calls_tests::CallerOptions options;
  options.answer = false;  // no telnet here
  options.pipes = true;
  Caller caller(options);
  ASSERT_TRUE(caller.Start(node.dir, {"--door", "DOOR.SYS", "--inbox", node.inbox}, -1));
  ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << caller.error_text();
  caller.Type("\r");
  EXPECT_TRUE(caller.ReadUntil("Handle:", milliseconds(5000))) << "keys arrive";
  // The client's Enter comes as CR LF (Type sends it so): one Enter, no field passed over.
  caller.Type("Rene\rVoid");
  EXPECT_TRUE(caller.ReadUntil("Affils: Void", milliseconds(5000))) << caller.screen();
  caller.HangUp();
  const auto dropped = Clock::now();
  EXPECT_EQ(caller.Wait(milliseconds(5000)), 255);
  EXPECT_LE(Seconds(Clock::now() - dropped), 1.0);
  const std::string log = caller.error_text();
  EXPECT_NE(log.find("kovapply: node 5: renev (Rene Voss) in the door, 10 minutes left"), std::string::npos) << log;
  EXPECT_NE(log.find("the caller hung up"), std::string::npos) << log;
  EXPECT_TRUE(NoCallDirectoryLeft(node.tmp));
}

// DOOR.SYS with the caller on a pseudo-terminal the board made: a BBS client far away, so
// the board's environment (no TERM, as under a service manager; a tmux of the sysop's) is
// not the caller's terminal. The door runs in code page 437; a size too small is told
// with the advice that fits the caller and the key that ends the door, which does.
TEST(DoorCall, DoorSysOnABoardsPseudoTerminal) {
  const calls_tests::Node node("door_pty", "DOOR.SYS", calls_tests::kBoardDoorSys);
  const EnvironmentFor board({{"TMUX", "/tmp/tmux-0/default,1,0"}, {"DISPLAY", ":0"}});
  const char* term = std::getenv("TERM");
  const std::string saved_term = term ? term : "";
  unsetenv("TERM");
  calls_tests::CallerOptions options;
  options.pty = true;
  options.rows = 23;
  Caller caller(options);
  ASSERT_TRUE(caller.Start(node.dir, node.Door(), -1));
  if (term) setenv("TERM", saved_term.c_str(), 1);
  EXPECT_TRUE(caller.ReadUntil("kovapply needs 80 x 24; this is 80 x 23.", kStart)) << caller.screen();
  EXPECT_TRUE(caller.ReadUntil("Ctrl-C ends the door.", milliseconds(1000))) << caller.screen();
  EXPECT_FALSE(caller.Shows("tmux"));
  EXPECT_FALSE(caller.Shows("--window"));
  EXPECT_EQ(caller.screen().find("\xe2\x96"), std::string::npos) << "code page 437, not UTF-8";
  caller.Send("\x03");
  EXPECT_EQ(caller.Wait(milliseconds(5000)), 255);
  EXPECT_TRUE(Entries(node.inbox).empty());
}

long ResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// A caller whose link takes a byte a second, for a minute: the frames coalesce, so what
// waits for him and the program's memory stay as they were.
TEST(DoorCall, ASlowReaderHoldsNothingUp) {
  const Node node("door_slow");
  Caller caller;
  ASSERT_TRUE(caller.Start(node.dir, node.Door(), kDoorFd));
  ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart));
  const auto queued = [&] {
    int bytes = 0;
    ioctl(caller.fd(), FIONREAD, &bytes);
    return bytes;
  };
  std::this_thread::sleep_for(std::chrono::seconds(3));
  const long memory_at_first = ResidentKilobytes(caller.pid());
  const int queued_at_first = queued();
  int most_queued = 0;
  for (int second = 0; second < 60; ++second) {
    char byte;
    ASSERT_EQ(read(caller.fd(), &byte, 1), 1);
    most_queued = std::max(most_queued, queued());
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  const long memory_at_last = ResidentKilobytes(caller.pid());
  EXPECT_LE(most_queued, queued_at_first + 8192) << "the link's queue grew";
  EXPECT_LE(most_queued, 16384);
  EXPECT_LE(memory_at_last - memory_at_first, 2048) << memory_at_first << " KB, then " << memory_at_last << " KB";
  // The link is still the latest screen away: once read, the program answers.
  caller.Read(milliseconds(500));
  caller.Send("\x1b[B");
  kill(caller.pid(), SIGTERM);
  EXPECT_EQ(caller.Wait(milliseconds(5000)), 255);
}

// A caller who sends far more than anybody types (1 MB, 20 MB, 200 MB of keys) and reads
// nothing: what waits to become keys stays bounded, the keys past the pacer's bound are
// dropped, and the call's memory stays where it was. The keys that matter still act:
// Ctrl-C goes ahead of what waits. The same for a terminal here, on its standard input.
TEST(DoorCall, AFloodOfKeysLeavesTheCallsMemoryAsItWas) {
  for (const bool terminal_here : {false, true}) {
    const Node node("door_flood");
    calls_tests::CallerOptions options;
    options.pty = terminal_here;
    options.cp437 = !terminal_here;
    Caller caller(options);
    const EnvironmentFor term({{"TERM", "xterm"}, {"COLORTERM", ""}});
    ASSERT_TRUE(terminal_here ? caller.Start(node.dir, {"--terminal", "--no-sound"}, -1)
                              : caller.Start(node.dir, node.Door(), kDoorFd));
    ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << caller.error_text();
    caller.Read(milliseconds(1000));
    const long before = ResidentKilobytes(caller.pid());
    const std::string chunk(64 * 1024, 'a');  // a key the menu passes by
    size_t sent = 0;
    for (const size_t megabytes : terminal_here ? std::vector<size_t>{1, 20} : std::vector<size_t>{1, 20, 200}) {
      for (; sent < megabytes << 20; sent += chunk.size()) caller.Send(chunk);
      std::this_thread::sleep_for(milliseconds(300));
      const long now = ResidentKilobytes(caller.pid());
      ASSERT_LE(now - before, 6 * 1024) << (terminal_here ? "a terminal here" : "a door's caller") << ", after "
                                        << megabytes << " MB: " << before << " KB, then " << now << " KB";
    }
    caller.Send("\x03");
    EXPECT_EQ(caller.Wait(milliseconds(10000)), 255);
  }
}

TEST(DoorCall, BaudPacesTheOutputAsAModem) {
  const Node node("door_baud");
  Caller caller;
  ASSERT_TRUE(caller.Start(node.dir, node.Door({"--baud", "2400"}), kDoorFd));
  for (const auto until = Clock::now() + kStart; caller.bytes_received() == 0 && Clock::now() < until;)
    caller.Read(milliseconds(10));  // the first bytes
  const size_t before = caller.bytes_received();
  const auto from = Clock::now();
  caller.Read(milliseconds(3000));
  const double seconds = Seconds(Clock::now() - from);
  const double bytes = static_cast<double>(caller.bytes_received() - before);
  // 240 bytes a second at ten bits a byte, and the start screen has thousands waiting.
  EXPECT_LE(bytes, 240 * seconds + 100) << bytes << " bytes in " << seconds << " s";
  EXPECT_GE(bytes, 120 * seconds) << bytes << " bytes in " << seconds << " s";
}

}  // namespace
