// The terminal's line to a terminal of this machine, alone, over a pseudo-terminal pair
// with the test at the master side: what it refuses, the modes it takes and gives back,
// the keys and the size it reports, and a modem's pace.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>

#include "host/terminal/local_line.h"

namespace {

using host::LineEvent;
using host::LocalLine;

// An environment variable set (or unset) for one test, as it was afterwards.
class Setting {
 public:
  Setting(const char* name, const char* value) : name_(name) {
    if (const char* was = std::getenv(name)) was_ = was;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Setting() {
    if (was_) setenv(name_, was_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> was_;
};

// A pseudo-terminal in a shell's cooked modes, of a size; the line is given the slave.
struct Pty {
  int master = -1, slave = -1;
  Pty(unsigned short columns = 100, unsigned short rows = 30) {
    struct termios modes = {};
    modes.c_iflag = ICRNL | IXON;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_cflag = CS8 | CREAD;
    modes.c_lflag = ISIG | ICANON | ECHO | IEXTEN;
    struct winsize size = {};
    size.ws_col = columns;
    size.ws_row = rows;
    EXPECT_EQ(openpty(&master, &slave, nullptr, &modes, &size), 0);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  // What the line has written so far.
  std::string Output() const {
    std::string got;
    char buffer[4096];
    struct pollfd p = {master, POLLIN, 0};
    while (poll(&p, 1, 50) > 0) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }
  bool Cooked() const {
    struct termios modes = {};
    tcgetattr(slave, &modes);
    return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO) && (modes.c_oflag & OPOST);
  }
};

TEST(LocalLine, WhatCannotBeDrawnOnIsRefused) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  {
    const Setting term("TERM", "xterm");
    LocalLine line(pipe_ends[0], pipe_ends[1], false, false, 0);
    std::string error;
    EXPECT_FALSE(line.Open(error));
    EXPECT_EQ(error, "the terminal front end needs a terminal on standard input and output");
  }
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  for (const char* term : {"dumb", static_cast<const char*>(nullptr)}) {
    const Setting setting("TERM", term);
    const Pty pty;
    LocalLine line(pty.slave, pty.slave, false, false, 0);
    std::string error;
    EXPECT_FALSE(line.Open(error));
    EXPECT_NE(error.find("cannot place the cursor"), std::string::npos) << error;
    // A door's caller on the board's pseudo-terminal: the board's TERM is not his.
    LocalLine door(pty.slave, pty.slave, true, true, 0);
    EXPECT_TRUE(door.Open(error)) << error;
    EXPECT_FALSE(door.far().here);
    EXPECT_TRUE(door.far().cp437);
    door.Close();
  }
}

// Raw mode and the enter sequence, the far terminal as the environment tells it; the way
// back (the leave sequence and the modes as they were) once, and then no keys are read.
TEST(LocalLine, TakesTheTerminalAndGivesItBack) {
  const Setting term("TERM", "xterm-256color"), colorterm("COLORTERM", "truecolor");
  const Pty pty;
  LocalLine line(pty.slave, pty.slave, false, false, 0);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  EXPECT_EQ(line.far().type, "xterm-256color");
  EXPECT_EQ(line.far().colour_claim, "truecolor");
  EXPECT_FALSE(line.far().cp437);
  EXPECT_TRUE(line.far().here);
  EXPECT_TRUE(line.far().font_characters.empty()) << "no console here";
  EXPECT_FALSE(line.ReadyForFrame()) << "not before the screen is taken";
  line.SetLeaveSequence("[leave]");
  line.Enter("[enter]");
  EXPECT_FALSE(pty.Cooked());
  line.Write("a\nb");
  EXPECT_TRUE(line.ReadyForFrame());
  EXPECT_EQ(pty.Output(), "[enter]a\nb") << "no line ends added in raw mode";

  ASSERT_EQ(write(pty.master, "k\r", 2), 2);
  ASSERT_TRUE(line.WaitForInput(1000));
  std::string keys;
  line.Read(keys);
  EXPECT_EQ(keys, "k\r") << "the bytes as typed";
  EXPECT_FALSE(line.hung_up());

  line.Leave();
  line.Leave();
  EXPECT_EQ(pty.Output(), "[leave]");
  EXPECT_TRUE(pty.Cooked());
  EXPECT_FALSE(line.ReadyForFrame());
  ASSERT_EQ(write(pty.master, "z", 1), 1);
  EXPECT_FALSE(line.WaitForInput(50)) << "the keys are the shell's again";
  line.Close();
}

// The size from the terminal, and what the signals tell, taken at a wait while the screen
// is taken: a resize, and a continue after a stop from outside (the modes may have changed).
TEST(LocalLine, SizeAndSignalsAreTakenAtAWait) {
  const Setting term("TERM", "xterm");
  const Pty pty(120, 40);
  LocalLine line(pty.slave, pty.slave, false, false, 0);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  int columns = 80, rows = 25;
  line.MeasureSize(columns, rows);
  EXPECT_EQ(columns, 120);
  EXPECT_EQ(rows, 40);
  raise(SIGWINCH);
  EXPECT_EQ(line.TakeEvent(), LineEvent::kNone) << "before the screen is taken";
  line.Enter("");
  struct winsize size = {};
  size.ws_col = 90;
  size.ws_row = 33;
  ioctl(pty.master, TIOCSWINSZ, &size);
  raise(SIGWINCH);
  EXPECT_EQ(line.TakeEvent(), LineEvent::kResized);
  EXPECT_EQ(line.TakeEvent(), LineEvent::kNone);
  line.MeasureSize(columns, rows);
  EXPECT_EQ(columns, 90);
  EXPECT_EQ(rows, 33);
  raise(SIGWINCH);
  raise(SIGCONT);
  EXPECT_EQ(line.TakeEvent(), LineEvent::kResumed) << "all drawn again: the resize with it";
  EXPECT_EQ(line.TakeEvent(), LineEvent::kNone);
  line.Leave();
  line.Close();
}

// --baud: the screen goes at a modem's pace, a frame at a time; what waits goes at once
// before the way back, and a query goes past the pace. From a crash's handler, only the
// way back.
TEST(LocalLine, ABaudRatePacesTheScreen) {
  const Setting term("TERM", "xterm");
  for (const bool crash : {false, true}) {
    const Pty pty;
    LocalLine line(pty.slave, pty.slave, false, false, 2400);
    std::string error;
    ASSERT_TRUE(line.Open(error)) << error;
    line.SetLeaveSequence("[leave]");
    line.Enter("");
    const std::string frame(1000, 'f');
    line.Write(frame);
    EXPECT_FALSE(line.ReadyForFrame()) << "a second's worth of bytes is still on its way";
    const std::string paced = pty.Output();
    EXPECT_LT(paced.size(), 500u);
    if (crash) {
      line.LeaveFromSignal();
      EXPECT_EQ(pty.Output(), "[leave]");
    } else {
      line.WriteNow("[query]");
      line.Leave();
      EXPECT_EQ(paced + pty.Output(), frame + "[query][leave]");
    }
    EXPECT_TRUE(pty.Cooked());
    line.Close();
  }
}

}  // namespace
