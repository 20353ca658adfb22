// The terminal's line to a caller, alone, over a socket pair or a board's pipes with the
// test as the caller's client: what the negotiation learns, the keys that come through,
// writes that never hold the machine up, and the hang-up.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "device/runtime.h"
#include "host/calls/caller_line.h"
#include "host/core/call_log.h"

namespace {

using host::CallerLine;
using host::CallerProtocol;
using host::LineEvent;
using namespace host::telnet;
using namespace std::string_literals;

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// What a client says when asked: its window size and terminal type (none: it stays silent).
std::string Answers(int columns, int rows, const std::string& type) {
  return Bytes({kIac, kWill, kWindowSize, kIac, kSb, kWindowSize, columns >> 8, columns & 0xFF, rows >> 8,
                rows & 0xFF, kIac, kSe, kIac, kWill, kTerminalType, kIac, kSb, kTerminalType, kTerminalTypeIs}) +
         type + Bytes({kIac, kSe, kIac, kDo, kBinary});
}

// Everything there is to read on fd now.
std::string Drain(int fd) {
  std::string got;
  char buffer[65536];
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return got;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return got;
    got.append(buffer, static_cast<size_t>(n));
  }
}

// A caller's connection: ours is client, the line's is the other end (a socket pair, or
// two pipes as a board gives a door).
struct Connection {
  int client_in = -1, client_out = -1;  // what the line sends comes in here; keys go out here
  int line_in = -1, line_out = -1;
  explicit Connection(bool pipes = false) {
    if (pipes) {
      int to_line[2], from_line[2];
      EXPECT_EQ(pipe2(to_line, O_CLOEXEC), 0);
      EXPECT_EQ(pipe2(from_line, O_CLOEXEC), 0);
      line_in = to_line[0], client_out = to_line[1];
      client_in = from_line[0], line_out = from_line[1];
    } else {
      int pair[2];
      EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
      client_in = client_out = pair[0];
      line_in = line_out = pair[1];
    }
  }
  ~Connection() {
    HangUp();
    close(line_in);
    if (line_out != line_in) close(line_out);
  }
  void Send(const std::string& bytes) const { ASSERT_EQ(write(client_out, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void HangUp() {
    if (client_in >= 0) close(client_in);
    if (client_out != client_in && client_out >= 0) close(client_out);
    client_in = client_out = -1;
  }
};

TEST(CallerLine, TheNegotiationTellsTheCallersTerminal) {
  const struct {
    const char* what;
    std::string answers;
    bool door_cp437;  // a door's caller: code page 437 whatever the type
    bool cp437;
    const char* type;
    const char* colour_claim;
    int columns, rows;
  } cases[] = {
      {"an xterm", Answers(100, 30, "XTERM-256COLOR"), false, false, "xterm-256color", "", 100, 30},
      {"direct colour", Answers(80, 25, "xterm-direct"), false, false, "xterm-direct", "truecolor", 80, 25},
      // A BBS client is drawn in the 16 colours, whatever its type says.
      {"a BBS client", Answers(80, 24, "SYNCTERM"), false, true, "", "", 80, 24},
      {"an xterm in a door", Answers(80, 25, "XTERM"), true, true, "", "", 80, 25},
      // A client that says nothing is waited for a second, then served as a BBS client
      // of 80 x 25.
      {"a silent client", "", false, true, "", "", 80, 25},
  };
  for (const auto& c : cases) {
    Connection connection;
    connection.Send(c.answers + "hi");  // and keys typed before the screen came
    CallerLine line(connection.line_in, connection.line_out, CallerProtocol::kTelnet, c.door_cp437, 0);
    std::string error;
    ASSERT_TRUE(line.Open(error)) << c.what;
    EXPECT_EQ(line.far().cp437, c.cp437) << c.what;
    EXPECT_EQ(line.far().type, c.type) << c.what;
    EXPECT_EQ(line.far().colour_claim, c.colour_claim) << c.what;
    EXPECT_FALSE(line.far().here) << c.what;
    int columns = 0, rows = 0;
    line.MeasureSize(columns, rows);
    EXPECT_EQ(columns, c.columns) << c.what;
    EXPECT_EQ(rows, c.rows) << c.what;
    std::string keys;
    line.Read(keys);
    EXPECT_EQ(keys, "hi") << c.what;
    EXPECT_EQ(Drain(connection.client_in).substr(0, 3), Bytes({kIac, kWill, kEcho})) << c.what;
  }
}

// Only the caller's keys come through: the protocol is taken out under telnet (ours, or
// the board's on a door's socket, where nothing is negotiated), and a board's pipes carry
// the client's line ends, one Enter each.
TEST(CallerLine, KeysComeThroughAsTheClientMeantThem) {
  const struct {
    const char* what;
    bool pipes;
    CallerProtocol protocol;
    std::string sent, keys;
  } cases[] = {
      {"telnet", false, CallerProtocol::kTelnet, Bytes({'a', kIac, kIac, 'b', '\r', 0, kIac, 241, 'c'}),
       Bytes({'a', 0xFF, 'b', '\r', 'c'})},
      {"a door's socket", false, CallerProtocol::kAsTheBoardSpeaks,
       Bytes({'a', kIac, kIac, 'b', kIac, kDo, kEcho, kIac, kWill, kWindowSize, kIac, kSb, kTerminalType, 0}) +
           "ANSI" + Bytes({kIac, kSe, '\r', 0, kIac, 241, 'c'}),
       Bytes({'a', 0xFF, 'b', '\r', 'c'})},
      {"a board's pipes", true, CallerProtocol::kAsTheBoardSpeaks, "a\r\nb\r\0c\r"s, "a\rb\rc\r"},
  };
  for (const auto& c : cases) {
    Connection connection(c.pipes);
    const bool telnet = c.protocol == CallerProtocol::kTelnet;
    if (telnet) connection.Send(Answers(80, 25, "ANSI"));
    CallerLine line(connection.line_in, connection.line_out, c.protocol, false, 0);
    std::string error;
    ASSERT_TRUE(line.Open(error));
    if (!telnet) {
      EXPECT_EQ(Drain(connection.client_in), "") << c.what << ": nothing negotiated";
    }
    connection.Send(c.sent);
    EXPECT_TRUE(line.WaitForInput(1000)) << c.what;
    std::string keys;
    line.Read(keys);
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_FALSE(line.hung_up()) << c.what;
    if (!telnet) {
      EXPECT_EQ(Drain(connection.client_in), "") << c.what << ": nothing answered";
    }
  }
}

// The screen's bytes carry the protocol's escapes, and a new window size during the call
// is an event (one a client reports on a door's socket too, which the board asked for).
// A caller who reads nothing holds nothing up: writes return at once, and no frame is
// started while the last one has not gone.
TEST(CallerLine, WritesNeverWaitForTheCaller) {
  for (const int kind : {0, 1, 2}) {  // telnet, a door's socket, a board's pipes
    const bool pipes = kind == 2;
    Connection connection(pipes);
    if (kind == 0) connection.Send(Answers(80, 25, "XTERM"));
    CallerLine line(connection.line_in, connection.line_out,
                    kind == 0 ? CallerProtocol::kTelnet : CallerProtocol::kAsTheBoardSpeaks, false, 0);
    std::string error;
    ASSERT_TRUE(line.Open(error));
    Drain(connection.client_in);
    line.Enter("[enter]");
    EXPECT_TRUE(line.ReadyForFrame());
    line.Write(Bytes({'x', 0xFF, 'y'}));
    EXPECT_EQ(Drain(connection.client_in), pipes ? "[enter]x\xffy" : "[enter]x\xff\xffy");

    if (!pipes) {
      EXPECT_EQ(line.TakeEvent(), LineEvent::kNone);
      connection.Send(Bytes({kIac, kSb, kWindowSize, 0, 132, 0, 43, kIac, kSe}));
      std::string keys;
      ASSERT_TRUE(line.WaitForInput(1000));
      line.Read(keys);
      EXPECT_EQ(line.TakeEvent(), LineEvent::kResized);
      EXPECT_EQ(line.TakeEvent(), LineEvent::kNone);
      int columns = 0, rows = 0;
      line.MeasureSize(columns, rows);
      EXPECT_EQ(columns, 132);
      EXPECT_EQ(rows, 43);
    }
    const std::string frame(64 * 1024, 'f');
    for (int i = 0; i < 64; ++i) line.Write(frame);  // 4 MB to a caller who reads none of it
    EXPECT_FALSE(line.ReadyForFrame());
    EXPECT_FALSE(line.hung_up());
    EXPECT_GT(Drain(connection.client_in).size(), 0u);
  }
}

// The way back goes after what waits for the caller, once; the program's standard output
// (a run-time error's message) goes to the caller and to the board's log.
TEST(CallerLine, TheCallEndsWithTheWayBackAndTheLastWords) {
  Connection connection;
  connection.Send(Answers(80, 25, "ANSI-BBS"));
  CallerLine line(connection.line_in, connection.line_out, CallerProtocol::kTelnet, false, 0);
  std::string error;
  ASSERT_TRUE(line.Open(error));
  static std::vector<std::string> log;
  log.clear();
  host::SetCallLogSink([](const std::string& text) { log.push_back(text); });
  line.Enter("[enter]");
  line.SetLeaveSequence("[leave]");
  line.Write("[frame]");
  line.Leave();
  line.Leave();
  device::WriteStandardOutput("Runtime error 101 at 1A2B:0030.\r\n");
  host::SetCallLogSink(nullptr);
  const std::string got = Drain(connection.client_in);
  EXPECT_NE(got.find("[enter][frame][leave]Runtime error 101 at 1A2B:0030.\r\n"), std::string::npos) << got;
  EXPECT_EQ(got.find("[leave]", got.find("[leave]") + 1), std::string::npos) << "the way back once";
  EXPECT_EQ(log, std::vector<std::string>{"Runtime error 101 at 1A2B:0030."});
  EXPECT_FALSE(line.ReadyForFrame()) << "the screen was given back";
}

// The caller is gone when his input ends or a write fails: no frame more, nothing more
// sent, and the line says so.
TEST(CallerLine, AHangUpIsTold) {
  std::signal(SIGPIPE, SIG_IGN);  // as the program has it: a write to a closed pipe fails
  for (const bool pipes : {false, true}) {
    for (const bool by_write : {false, true}) {
      Connection connection(pipes);
      CallerLine line(connection.line_in, connection.line_out, CallerProtocol::kAsTheBoardSpeaks, true, 0);
      std::string error;
      ASSERT_TRUE(line.Open(error));
      line.Enter("[enter]");
      connection.HangUp();
      std::string keys;
      if (by_write) {
        line.Write("[frame]");
        line.Flush();
      } else {
        EXPECT_TRUE(line.WaitForInput(1000));
        line.Read(keys);
      }
      EXPECT_TRUE(line.hung_up()) << pipes << by_write;
      EXPECT_FALSE(line.ReadyForFrame()) << pipes << by_write;
      EXPECT_EQ(line.TakeEvent(), LineEvent::kNone);
      line.Leave();  // nothing to write to: no wait, no fault
    }
  }
}

}  // namespace
