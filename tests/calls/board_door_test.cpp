// The door as a board that shares no sockets with its doors launches it: each of its
// dropfiles with the caller on a pseudo-terminal or a pipe pair, its port for its doors
// (--connect), and its door log (--log). The caller's terminal is what the dropfile says
// (the board's own TERM and COLORTERM are the sysop's), his UTF-8 keys are read as the
// characters they are, a caller of 24 rows gets the whole call, and the record is the
// one a headless run saves.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/calls/caller.h"
#include "tests/calls/door_node.h"
#include "tests/calls/dropfile_texts.h"
#include "tests/support/run_headless.h"

namespace {

using calls_tests::Caller;
using calls_tests::Entries;
using calls_tests::EnvironmentFor;
using calls_tests::kStart;
using calls_tests::NoCallDirectoryLeft;
using std::chrono::milliseconds;
using namespace std::string_literals;

// Counts the colour codes of more than 16 colours among what the program sent.
int WideColourCodes(const std::string& sent) {
  int count = 0;
  for (const char* code : {"38;5;", "48;5;", "38;2;", "48;2;"})
    for (size_t at = sent.find(code); at != std::string::npos; at = sent.find(code, at + 1)) ++count;
  return count;
}

// The highest row a cursor placement (CSI row ; column H, CSI row H) goes to.
int LowestRowPlaced(const std::string& sent) {
  int lowest = 0;
  for (size_t at = sent.find("\x1b["); at != std::string::npos; at = sent.find("\x1b[", at + 1)) {
    size_t end = at + 2;
    int row = 0;
    while (end < sent.size() && sent[end] >= '0' && sent[end] <= '9') row = row * 10 + (sent[end++] - '0');
    while (end < sent.size() && (sent[end] == ';' || (sent[end] >= '0' && sent[end] <= '9'))) ++end;
    if (end < sent.size() && sent[end] == 'H') lowest = std::max(lowest, row);
  }
  return lowest;
}

// The caller types his handle and affiliation in UTF-8 (as his board passes a UTF-8
// terminal's keys on) and one letter as a lone code page 437 byte; the headless run types
// the same characters.
calls_tests::FormAnswers Utf8Answers() {
  calls_tests::FormAnswers answers;
  answers.typed_handle = "Z\xc3\xa9" "d K\xc3\xb6\xc3\xb6l";  // Zéd Kööl
  answers.scripted_handle = "Z\xc3\xa9" "d K\xc3\xb6\xc3\xb6l";
  answers.typed_affils = "Void Cr\x82w";  // é as code page 437 has it
  answers.scripted_affils = "Void Cr\xc3\xa9w";
  return answers;
}

// The caller types the form (from its first field), saves it, goes down the menu to its
// last item and ends the call, which ends well: kept is the one file the inbox then holds.
void SaveAndEndTheCall(Caller& caller, const std::string& form, const std::string& inbox, std::string& kept) {
  caller.Type(form, milliseconds(20));
  ASSERT_TRUE(caller.ReadUntil("UPL0AD APPLY.KOV", milliseconds(10000)));
  caller.Type("x");
  caller.Read(milliseconds(300));
  caller.Send("\x1b[B\x1b[B\x1b[B\x1b[B\r");
  EXPECT_EQ(caller.Wait(milliseconds(10000)), 0) << caller.error_text();
  const std::vector<std::string> entries = Entries(inbox);
  ASSERT_EQ(entries.size(), 1u) << caller.error_text();
  kept = entries[0];
}

// One of the board's dropfiles, with the caller on its pseudo-terminal or on pipes.
struct StandardIoCase {
  const char* name;
  const char* file;
  std::string text;
  bool pty;
  std::vector<std::string> more;
  const char* node;  // in the inbox's name
  const char* log;
};

const StandardIoCase kStandardIoCases[] = {
    {"Door32HandleMinusOneOnAPseudoTerminalOf24Rows", "door32.sys", calls_tests::kBoardDoor32, true, {}, "-n1-",
     "kovapply: node 1: ZedKool (Rene Void) in the door, 546 minutes left\n"},
    {"Door32HandleMinusOneOnPipes", "door32.sys", calls_tests::kBoardDoor32, false, {}, "-n1-",
     "ZedKool (Rene Void) in the door"},
    {"DoorSysOf52LinesOnPipesWithNode", "DOOR.SYS", calls_tests::kBoardDoorSys, false, {"--node", "12"}, "-n12-",
     "kovapply: node 12: ZedKool (Rene Void) in the door"},
    {"DorinfoOf13LinesForNode10OnPipes", "DORINFO0.DEF", calls_tests::kBoardDorinfo, false, {}, "-n10-",
     "kovapply: node 10: ZedKool in the door"},
    // A number that is no socket, while standard input is a pipe: the caller is there.
    {"Door32HandleThatIsNoSocketOnPipes", "DOOR32.SYS", calls_tests::Door32("2", "9", "45", "1"), false, {}, "-n3-",
     "socket handle 9, which is not an open socket: the caller is taken to be on standard input"},
};

// A case is named by its name (in the test's name, and where GoogleTest prints it).
void PrintTo(const StandardIoCase& c, std::ostream* out) { *out << c.name; }

class BoardDoorOnStandardIo : public ::testing::TestWithParam<StandardIoCase> {};

// The whole call, in code page 437 and 16 colours however the sysop's terminal is set
// (tmux, 24-bit colours), the pseudo-terminal's 24 rows all the screen has, the node in
// the inbox's name and the log.
TEST_P(BoardDoorOnStandardIo, TheWholeCall) {
  const StandardIoCase& c = GetParam();
  const std::vector<uint8_t> expected = calls_tests::HeadlessRecord(Utf8Answers());
  ASSERT_EQ(expected.size(), 522u);
  const calls_tests::Node node("board_door", c.file, c.text);
  const EnvironmentFor board({{"TERM", "tmux-256color"}, {"COLORTERM", "truecolor"}});
  calls_tests::CallerOptions options;
  options.answer = false;
  options.pty = c.pty;
  options.pipes = !c.pty;
  options.rows = 24;
  Caller caller(options);
  ASSERT_TRUE(caller.Start(node.dir, node.Door(c.more), -1));
  ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << caller.error_text();
  caller.Type("\r");
  ASSERT_TRUE(caller.ReadUntil("Handle:", milliseconds(5000)));
  std::string kept;
  ASSERT_NO_FATAL_FAILURE(SaveAndEndTheCall(caller, calls_tests::TypedForm(Utf8Answers()), node.inbox, kept));
  EXPECT_EQ(form_tests::ReadBytes(node.inbox + "/" + kept), expected);
  EXPECT_NE(kept.find(c.node), std::string::npos) << kept;
  EXPECT_NE(caller.error_text().find(c.log), std::string::npos) << caller.error_text();
  const std::string& sent = caller.screen();
  EXPECT_EQ(WideColourCodes(sent), 0) << "the board's TERM and COLORTERM are not the caller's";
  EXPECT_EQ(sent.find("\xe2\x96"), std::string::npos) << "code page 437, not UTF-8";
  if (c.pty) {
    EXPECT_EQ(LowestRowPlaced(sent), 24) << "the screen in the caller's 24 rows";
    EXPECT_EQ(sent.find("needs 80 x"), std::string::npos) << "not refused";
    EXPECT_EQ(sent.find("\x1b[8;25;80t"), std::string::npos) << "a BBS client is not asked to grow";
  }
  EXPECT_TRUE(NoCallDirectoryLeft(node.tmp));
}

INSTANTIATE_TEST_SUITE_P(Dropfiles, BoardDoorOnStandardIo, ::testing::ValuesIn(kStandardIoCases),
                         [](const ::testing::TestParamInfo<StandardIoCase>& info) { return info.param.name; });

// The board's port for its doors: the door connects (the address from its command line
// alone) and serves the caller on that connection, whose telnet the board has negotiated:
// nothing is negotiated, and what of it arrives is taken out. --telnet negotiates.
TEST(BoardDoor, TheBoardsPortForItsDoors) {
  const calls_tests::Node node("board_port", "door32.sys", calls_tests::kBoardDoor32);
  Caller caller;
  ASSERT_TRUE(caller.StartConnecting(node.dir, node.Door())) << caller.error_text();
  ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << caller.error_text();
  caller.Send("\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0\r\n"s);  // the client's size, then Enter
  ASSERT_TRUE(caller.ReadUntil("Handle:", milliseconds(5000)));
  std::string kept;
  ASSERT_NO_FATAL_FAILURE(SaveAndEndTheCall(caller, calls_tests::TypedForm(), node.inbox, kept));
  EXPECT_EQ(form_tests::ReadBytes(node.inbox + "/" + kept), calls_tests::HeadlessRecord());
  EXPECT_EQ(caller.protocol_received(), 0) << "nothing negotiated";
  EXPECT_NE(caller.error_text().find("node 1: ZedKool (Rene Void) in the door"), std::string::npos)
      << caller.error_text();

  Caller negotiating;
  ASSERT_TRUE(negotiating.StartConnecting(node.dir, node.Door({"--telnet"})));
  ASSERT_TRUE(negotiating.ReadUntil("HELP ME!", kStart)) << negotiating.error_text();
  EXPECT_GT(negotiating.protocol_received(), 0);
  kill(negotiating.pid(), SIGTERM);
  EXPECT_EQ(negotiating.Wait(milliseconds(5000)), 255);

  // Nobody on the port: the call cannot start, and the log says why.
  const auto result = testing_support::RunKovapply({"--door", "door32.sys", "--inbox", node.inbox, "--connect",
                                                    "127.0.0.1:1"},
                                                   node.dir);
  EXPECT_EQ(result.exit_code, 2);
  EXPECT_NE(result.standard_error.find("cannot connect to 127.0.0.1:1: Connection refused"), std::string::npos)
      << result.standard_error;
}

// The board's door log: appended to, a line an event with its date and time, printable
// only (a hostile file name too), and nothing of it on the door's standard error, which
// is often the caller's screen; a call refused says why there as well.
TEST(BoardDoor, TheBoardsDoorLog) {
  const calls_tests::Node node("board_log", "DORINFO1.DEF", calls_tests::kBoardDorinfo);
  const std::string log = node.dir + "/../door.log";
  std::ofstream(log) << "an earlier call\n";
  calls_tests::CallerOptions options;
  options.answer = false;
  options.pipes = true;
  Caller caller(options);
  ASSERT_TRUE(caller.Start(node.dir, node.Door({"--log", log}), -1));
  ASSERT_TRUE(caller.ReadUntil("HELP ME!", kStart)) << caller.error_text();
  caller.HangUp();
  EXPECT_EQ(caller.Wait(milliseconds(5000)), 255);
  // The dropfile's name holds a terminal's title sequence: it reaches no log as it is.
  Caller refused(options);
  ASSERT_TRUE(refused.Start(node.dir, {"--door", "gone\x1b]0;owned\x07.SYS", "--log", log}, -1));
  EXPECT_EQ(refused.Wait(kStart), 2);
  refused.Read(milliseconds(100));
  EXPECT_NE(refused.screen().find("Sorry, the KOV application cannot start"), std::string::npos) << refused.screen();

  EXPECT_EQ(caller.error_text() + refused.error_text(), "") << "the log goes to the file alone";
  std::ifstream file(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "an earlier call");
  const std::regex event(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d kovapply: [ -~]+)");
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], event)) << lines[i];
  EXPECT_NE(lines[1].find("kovapply: node 1: ZedKool in the door, 546 minutes left"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("the caller hung up"), std::string::npos) << lines[2];
  EXPECT_NE(lines.back().find("cannot read the dropfile gone\\x1B]0;owned\\x07.SYS"), std::string::npos)
      << lines.back();
}

}  // namespace
