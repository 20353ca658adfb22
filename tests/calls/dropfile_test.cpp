// The dropfiles a board writes: each kind read for what a call needs, and every field
// that cannot be right refused with the line it is on; names are kept only as short
// printable text.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/calls/dropfile.h"
#include "tests/calls/dropfile_texts.h"
#include "tests/support/run_headless.h"

namespace {

using host::CallLine;
using host::Dropfile;

using calls_tests::Door32;
using calls_tests::Join;

// DOOR.SYS: the lines a call reads.
std::string DoorSys(const std::string& port, const std::string& seconds, const std::string& graphics) {
  return calls_tests::DoorSys(
      {{0, port}, {3, "2"}, {9, "Rene Voss"}, {17, seconds}, {18, "33"}, {19, graphics}, {35, "renev"}});
}

std::string Dorinfo(const std::string& port, const std::string& graphics, const std::string& minutes) {
  return Join({"The Dark Hall", "Void", "Sysop", port, "38400 BAUD,N,8,1", "0", "Anna", "Lind", "Malmo", graphics,
               "30", minutes},
              "\n");
}

TEST(Dropfile, ReadsWhatACallNeeds) {
  const struct {
    const char* file;
    std::string text;
    CallLine line;
    int socket;
    std::string handle, real_name;
    int seconds;
    bool ascii;
    int node;
  } cases[] = {
      {"DOOR32.SYS", Door32("2", "7", "45", "1"), CallLine::kSocket, 7, "zed", "Zed Kool", 2700, false, 3},
      {"door32.sys", Door32("0", "0", "0", "1"), CallLine::kLocal, -1, "zed", "Zed Kool", 0, false, 3},
      {"DOOR32.SYS", Door32("1", "1", "10", "1"), CallLine::kSerial, -1, "zed", "Zed Kool", 600, false, 3},
      {"DOOR32.SYS", Door32("2", "5", "10", "0"), CallLine::kSocket, 5, "zed", "Zed Kool", 600, true, 3},
      {"/bbs/node3/DOOR.SYS", DoorSys("COM1:", "1990", "GR"), CallLine::kStandardIo, -1, "renev", "Rene Voss", 1990,
       false, 2},
      {"DOOR.SYS", DoorSys("COM0:", "", "NG"), CallLine::kLocal, -1, "renev", "Rene Voss", 33 * 60, true, 2},
      {"DORINFO4.DEF", Dorinfo("COM1", "1", "25"), CallLine::kStandardIo, -1, "Anna Lind", "Anna Lind", 1500, false, 4},
      {"dorinfo1.def", Dorinfo("COM0", "0", "5"), CallLine::kLocal, -1, "Anna Lind", "Anna Lind", 300, true, 1},
      // A board's own, as it writes them: no socket shared (handle -1), the name on both
      // of DORINFO's name lines.
      {"door32.sys", calls_tests::kBoardDoor32, CallLine::kStandardIo, -1, "ZedKool", "Rene Void", 546 * 60, false, 1},
      {"DOOR.SYS", calls_tests::kBoardDoorSys, CallLine::kStandardIo, -1, "ZedKool", "Rene Void", 32760, false, 1},
      {"DORINFO1.DEF", calls_tests::kBoardDorinfo, CallLine::kStandardIo, -1, "ZedKool", "ZedKool", 546 * 60, false,
       1},
      // Nodes past 9: DORINFO0.DEF for 10, then letters.
      {"DORINFO0.DEF", Dorinfo("COM1", "1", "25"), CallLine::kStandardIo, -1, "Anna Lind", "Anna Lind", 1500, false,
       10},
      {"/bbs/DORINFOA.DEF", Dorinfo("COM1", "1", "25"), CallLine::kStandardIo, -1, "Anna Lind", "Anna Lind", 1500,
       false, 11},
      {"dorinfoz.def", Dorinfo("COM1", "1", "25"), CallLine::kStandardIo, -1, "Anna Lind", "Anna Lind", 1500, false,
       36},
      {"DORINFO_.DEF", Dorinfo("COM1", "1", "25"), CallLine::kStandardIo, -1, "Anna Lind", "Anna Lind", 1500, false,
       0},
      // Another name: the first line tells.
      {"node3.drop", Door32("2", "9", "1", "1"), CallLine::kSocket, 9, "zed", "Zed Kool", 60, false, 3},
      {"node3.drop", DoorSys("COM2:", "60", "GR"), CallLine::kStandardIo, -1, "renev", "Rene Voss", 60, false, 2},
  };
  for (const auto& c : cases) {
    Dropfile drop;
    std::string error;
    ASSERT_TRUE(host::ParseDropfile(c.file, c.text, drop, error)) << c.file << ": " << error;
    EXPECT_EQ(drop.line, c.line) << c.file;
    EXPECT_EQ(drop.socket_handle, c.socket) << c.file;
    EXPECT_EQ(drop.handle, c.handle) << c.file;
    EXPECT_EQ(drop.real_name, c.real_name) << c.file;
    EXPECT_EQ(drop.seconds_left, c.seconds) << c.file;
    EXPECT_EQ(drop.ascii_only, c.ascii) << c.file;
    EXPECT_EQ(drop.node, c.node) << c.file;
  }
}

TEST(Dropfile, RefusesWhatCannotBeRight) {
  const struct {
    const char* file;
    std::string text, message;
  } cases[] = {
      {"DOOR32.SYS", Door32("2", "7; rm -rf /", "45", "1"), "DOOR32.SYS line 2: socket handle '7; rm -rf /'"},
      {"DOOR32.SYS", Door32("2", "-2", "45", "1"), "line 2"},
      {"DOOR32.SYS", Door32("2", "99999999999999999999", "45", "1"), "line 2"},
      {"DOOR32.SYS", Door32("3", "7", "45", "1"), "line 1: comm type '3'"},
      {"DOOR32.SYS", Door32("2", "7", "lots", "1"), "line 9: time left 'lots'"},
      {"DOOR32.SYS", Door32("2", "7", "45", "ANSI"), "line 10: emulation"},
      {"DOOR32.SYS", "2\r\n7\r\n", "DOOR32.SYS: 2 lines; a DOOR32.SYS has at least 10"},
      {"DOOR.SYS", DoorSys("LPT1:", "60", "GR"), "line 1: 'LPT1:' is not a COM port"},
      {"DOOR.SYS", DoorSys("COM1:", "x", "HTML"), "line 20: graphics mode 'HTML'"},
      {"DORINFO1.DEF", Dorinfo("COM1", "1", "-5"), "line 12: minutes left '-5'"},
      {"notes.txt", "hello\n", "cannot tell what kind of dropfile notes.txt is"},
      {"DOOR32.SYS", "", "0 lines"},
  };
  for (const auto& c : cases) {
    Dropfile drop;
    std::string error;
    EXPECT_FALSE(host::ParseDropfile(c.file, c.text, drop, error)) << c.file << ": " << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST(Dropfile, TimeLeftInTheLogIsWholeMinutesOrTheSecondsUnderOne) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "1 second left"}, {40, "40 seconds left"}, {60, "1 minute left"}, {119, "1 minute left"}, {1990, "33 minutes left"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(host::TimeLeftText(seconds), text) << seconds;
}

TEST(Dropfile, NamesAreShortPrintableText) {
  Dropfile drop;
  std::string error;
  const std::string hostile = "\x1b]0;owned\x07" + std::string(100, 'A') + "\xe9";
  ASSERT_TRUE(host::ParseDropfile("DOOR32.SYS", Door32("2", "7", "45", "1", hostile), drop, error)) << error;
  EXPECT_EQ(drop.real_name, "?]0;owned?" + std::string(30, 'A'));
}

TEST(Dropfile, ReadsOnlyAFileOfADropfilesSize) {
  const std::string dir = testing_support::MakeTempDirectory("dropfile");
  std::ofstream(dir + "/DOOR32.SYS", std::ios::binary) << Door32("2", "7", "45", "1");
  std::ofstream(dir + "/BIG.SYS", std::ios::binary) << std::string(host::kMaxDropfileBytes + 1, '1');
  ASSERT_EQ(mkfifo((dir + "/DOOR.SYS").c_str(), 0600), 0);
  Dropfile drop;
  std::string error;
  EXPECT_TRUE(host::ReadDropfile(dir + "/DOOR32.SYS", drop, error)) << error;
  EXPECT_EQ(drop.socket_handle, 7);
  const std::pair<std::string, std::string> refused[] = {
      {"/BIG.SYS", "longer than a dropfile can be"},
      {"/DOOR.SYS", "is not a file"},  // a FIFO: refused, not waited on
      {"/GONE.SYS", "No such file or directory"},
  };
  for (const auto& [name, message] : refused) {
    EXPECT_FALSE(host::ReadDropfile(dir + name, drop, error)) << name;
    EXPECT_NE(error.find(message), std::string::npos) << error;
  }
}

}  // namespace
