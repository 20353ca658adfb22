// The terminal front end run on a pseudo-terminal: it takes the alternate screen and raw
// input, draws the menu, and on every way out gives the terminal back as it found it.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/mini_terminal.h"
#include "tests/support/run_headless.h"

namespace {

struct Terminal {
  int master = -1;
  pid_t child = -1;
  bool cp437 = false;
  std::string output;

  // The screen shows text on one of its rows, replaying all the program wrote so far.
  bool Shows(const char* text) const {
    testing_support::MiniTerminal screen;
    screen.strict = false;
    screen.cp437 = cp437;
    screen.Feed(output);
    for (int row = 0; row < testing_support::MiniTerminal::kHeight; ++row)
      if (screen.RowText(row).find(text) != std::string::npos) return true;
    return false;
  }

  // Reads what the program writes for a while, or until it has written wanted; answers
  // no queries (a plain terminal).
  void Read(std::chrono::milliseconds how_long, const char* wanted = nullptr) {
    const auto until = std::chrono::steady_clock::now() + how_long;
    for (;;) {
      if (wanted && Shows(wanted)) return;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      struct pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return;  // the program has ended and closed its side
      output.append(buffer, static_cast<size_t>(n));
    }
  }

  // The exit code; -1 when the program has not ended 10 s on (it is killed then, so that
  // a fault fails the test instead of hanging it).
  int Wait() {
    Read(std::chrono::milliseconds(10000));  // until the program closes its side
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 300 && (ended = waitpid(child, &status, WNOHANG)) == 0; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

Terminal Start(const std::string& directory, const struct termios& modes, const char* option = nullptr,
               unsigned short rows = 30, unsigned short columns = 100, const char* tmux = nullptr) {
  Terminal t;
  struct winsize size = {};
  size.ws_row = rows;
  size.ws_col = columns;
  t.child = forkpty(&t.master, nullptr, &modes, &size);
  if (t.child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    setenv("COLORTERM", "truecolor", 1);
    setenv("SSH_CONNECTION", "test", 1);  // no sound device wanted here
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (tmux) setenv("TMUX", tmux, 1);
    else unsetenv("TMUX");
    execl(KOVAPPLY_BINARY, KOVAPPLY_BINARY, "--terminal", option, static_cast<char*>(nullptr));
    _exit(127);
  }
  return t;
}

struct termios CookedModes() {
  struct termios modes = {};
  modes.c_iflag = ICRNL | IXON;
  modes.c_oflag = OPOST | ONLCR;
  modes.c_cflag = CS8 | CREAD;
  modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
  modes.c_cc[VINTR] = 3;
  modes.c_cc[VEOF] = 4;
  modes.c_cc[VMIN] = 1;
  cfsetispeed(&modes, B38400);
  cfsetospeed(&modes, B38400);
  return modes;
}

TEST(TerminalRun, EveryWayOutGivesTheTerminalBack) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // typed after the menu is up
    int signal_number;
    int exit_code;
  };
  const Case cases[] = {
      {"Ctrl-C is Ctrl-Break", {"\x03"}, 0, 255},
      {"the menu's last item", {"\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", "\r"}, 0, 0},
      {"SIGTERM", {}, SIGTERM, 255},
      {"SIGINT", {}, SIGINT, 255},
      {"SIGHUP", {}, SIGHUP, 255},
      {"a crash", {}, SIGSEGV, 128 + SIGSEGV},
  };
  const std::string directory = testing_support::MakeTempDirectory("terminal_run");
  for (const Case& c : cases) {
    const struct termios cooked = CookedModes();
    Terminal t = Start(directory, cooked);
    ASSERT_GT(t.child, 0);
    t.Read(std::chrono::milliseconds(10000), "HELP ME!");
    t.Read(std::chrono::milliseconds(300));  // the signal handlers are set before the first frame
    EXPECT_NE(t.output.find("\x1b[?1049h"), std::string::npos) << c.name << ": the alternate screen";
    EXPECT_TRUE(t.Shows("HELP ME!")) << c.name << ": the menu is drawn";
    struct termios raw = {};
    tcgetattr(t.master, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.name << ": raw input";
    // A key at a time, each sequence cut after its Esc (the rest 10 ms later, well within
    // the 60 ms a sequence is waited for).
    for (const std::string& key : c.keys) {
      const size_t cut = key.size() > 1 && key[0] == '\x1b' ? 1 : key.size();
      for (const std::string& part : {key.substr(0, cut), key.substr(cut)}) {
        if (part.empty()) continue;
        ASSERT_EQ(write(t.master, part.data(), part.size()), static_cast<ssize_t>(part.size()));
        t.Read(std::chrono::milliseconds(part.size() < key.size() ? 10 : 200));
      }
    }
    if (c.signal_number) kill(t.child, c.signal_number);
    EXPECT_EQ(t.Wait(), c.exit_code) << c.name;
    // The last thing written puts the main screen back with the cursor shown.
    const size_t leave = t.output.rfind("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos) << c.name;
    EXPECT_NE(t.output.rfind("\x1b[?25h"), std::string::npos) << c.name;
    EXPECT_GT(leave, t.output.rfind("\x1b[?1049h")) << c.name;
    struct termios after = {};
    tcgetattr(t.master, &after);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), cooked.c_lflag & (ICANON | ECHO | ISIG)) << c.name;
    EXPECT_EQ(after.c_iflag & (ICRNL | IXON), cooked.c_iflag & (ICRNL | IXON)) << c.name;
    close(t.master);
  }
}



// A terminal smaller than 80 x 25 is asked to grow (not a BBS client, which is sent no
// query), the user is told how to make room, and once the terminal is big enough the
// screen is drawn.
TEST(TerminalRun, ASmallTerminalIsAskedToGrowAndTheUserToldHow) {
  struct Case {
    const char* option;
    const char* tmux;
    bool asks;
  };
  const Case cases[] = {{nullptr, nullptr, true}, {nullptr, "/tmp/tmux-0/default,1,0", true}, {"--cp437", nullptr, false}};
  const std::string directory = testing_support::MakeTempDirectory("terminal_small");
  for (const Case& c : cases) {
    const std::string name = std::string(c.option ? c.option : "UTF-8") + (c.tmux ? " in tmux" : "");
    Terminal t = Start(directory, CookedModes(), c.option, 24, 80, c.tmux);
    t.cp437 = c.option != nullptr;
    ASSERT_GT(t.child, 0);
    t.Read(std::chrono::milliseconds(5000), "this is 80 x 24");
    EXPECT_TRUE(t.Shows("kovapply needs 80 x 25; this is 80 x 24.")) << name;
    EXPECT_EQ(t.output.find("\x1b[8;25;80t") != std::string::npos, c.asks) << name;
    EXPECT_EQ(t.Shows("tmux set status off"), c.tmux != nullptr) << name;
    EXPECT_FALSE(t.Shows("--window")) << name << ": no display to run a window on";
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(t.master, TIOCSWINSZ, &size);  // the terminal grew: the program is told by SIGWINCH
    t.Read(std::chrono::milliseconds(10000), "HELP ME!");
    EXPECT_TRUE(t.Shows("HELP ME!")) << name;
    EXPECT_EQ(t.output.find("\x1b[8;25;80t"), t.output.rfind("\x1b[8;25;80t")) << name << ": asked once";
    kill(t.child, SIGTERM);
    EXPECT_EQ(t.Wait(), 255) << name;
    close(t.master);
  }
}

// Keys as a terminal sends them: a lone Esc acts with no key after it (in the form and in
// the roster viewer, which reads the keyboard itself), and keys that come in one write
// (a paste, a packet over a slow link) all arrive, in order.
TEST(TerminalRun, ALoneEscActsAndBurstsOfKeysArriveWhole) {
  const std::string directory = testing_support::MakeTempDirectory("terminal_bursts");
  Terminal t = Start(directory, CookedModes());
  ASSERT_GT(t.child, 0);
  t.Read(std::chrono::milliseconds(10000), "HELP ME!");
  t.Read(std::chrono::milliseconds(300));
  const auto type = [&](const std::string& bytes) {
    ASSERT_EQ(write(t.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  };
  // Down Down Enter in one write: the third item, the roster; a lone Esc leaves it.
  type("\x1b[B\x1b[B\r");
  t.Read(std::chrono::milliseconds(5000), "PGUP & PGDN");
  ASSERT_TRUE(t.Shows("PGUP & PGDN")) << "Down Down Enter opens the roster";
  t.Read(std::chrono::milliseconds(1500));  // the glide down onto the list
  ASSERT_FALSE(t.Shows("HELP ME!"));
  type("\x1b");
  t.Read(std::chrono::milliseconds(5000), "HELP ME!");
  ASSERT_TRUE(t.Shows("HELP ME!")) << "one Esc leaves the roster";
  // The form (after the glide back: keys during it go to the viewer, which ignores them):
  // letters, then a lone Esc clears them.
  t.Read(std::chrono::milliseconds(2000));
  type("\x1b[A\x1b[A\r");
  t.Read(std::chrono::milliseconds(5000), "Handle:");
  t.Read(std::chrono::milliseconds(300));
  type("abc");
  t.Read(std::chrono::milliseconds(2000), "Handle: abc");
  ASSERT_TRUE(t.Shows("Handle: abc"));
  type("\x1b");
  t.Read(std::chrono::milliseconds(1000));
  EXPECT_FALSE(t.Shows("Handle: abc")) << "Esc alone clears the field";
  // The rest of the form pasted in one write, a 40-character plan among it; then the
  // answer, a key for the notice and the fifth item.
  const std::string plans = "Coding, Ansi Art and Music: all of them!";
  ASSERT_EQ(plans.size(), 40u);
  type("Zed Kool\rVoid Crew\rAlfred\r03-14-77\r12 Nowhere Lane\r1234 AB\rNowhere\r555-0101\r555-0102\rnn" +
       plans + "\rBecause\ry x\x1b[B\x1b[B\x1b[B\x1b[B\r");
  EXPECT_EQ(t.Wait(), 0);
  const std::string record = testing_support::ReadFileText(directory + "/APPLY.KOV");
  ASSERT_EQ(record.size(), 522u);
  EXPECT_EQ(record.substr(40, 9), "\x08Zed Kool");
  EXPECT_EQ(record.substr(390, 41), "\x28" + plans);
  EXPECT_EQ(record.substr(471, 8), "\x07" "Because");
  EXPECT_EQ(record[521], 'y');
  close(t.master);
}

// A record whose fields hold escape sequences (OSC, CSI, RIS, an 8-bit CSI, the bell) is
// shown on the screen; none of it may reach the terminal as a control sequence, in UTF-8
// or in raw code page 437.
TEST(TerminalRun, RecordContentsNeverBecomeControlSequences) {
  const std::string directory = testing_support::MakeTempDirectory("terminal_record");
  std::string record(522, '\0');
  const auto put = [&](size_t offset, const std::string& text) {
    record[offset] = static_cast<char>(text.size());
    record.replace(offset + 1, text.size(), text);
  };
  put(40, "\x1b]0;pwned\x07");        // Handle: OSC, set the window title
  put(66, "\x1b[2J\x1b[31mred");       // Affils: CSI, clear and colour
  put(92, "\x9b" "31m\x1b" "c\x0e\x0f");  // FirstName: 8-bit CSI, RIS, shift out/in
  std::ofstream(directory + "/APPLY.KOV", std::ios::binary) << record;
  for (const char* option : {static_cast<const char*>(nullptr), "--cp437"}) {
    const std::string mode = option ? option : "UTF-8";
    Terminal t = Start(directory, CookedModes(), option);
    t.cp437 = option != nullptr;
    ASSERT_GT(t.child, 0);
    t.Read(std::chrono::milliseconds(10000), "HELP ME!");
    for (const char* k : {"\x1b[B", "\r"}) {
      ASSERT_EQ(write(t.master, k, std::strlen(k)), static_cast<ssize_t>(std::strlen(k)));
      t.Read(std::chrono::milliseconds(300));
    }
    t.Read(std::chrono::milliseconds(1500), "pwned");  // the display shows the record
    t.Read(std::chrono::milliseconds(200));
    kill(t.child, SIGTERM);
    EXPECT_EQ(t.Wait(), 255) << mode;
    EXPECT_TRUE(t.Shows("pwned")) << mode << ": the field is shown";
    for (const std::string& sequence : {std::string("\x1b]"), std::string("\x07"), std::string("\x1b[31mred"),
                                        std::string("\x9b"), std::string("\x1b" "c"), std::string("\x0e"),
                                        std::string("\x0f")})
      EXPECT_EQ(t.output.find(sequence), std::string::npos) << mode << ": " << ::testing::PrintToString(sequence);
    close(t.master);
  }
}

}  // namespace
