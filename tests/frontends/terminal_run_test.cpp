// The terminal front end run on a pseudo-terminal: it takes the alternate screen and raw
// input, draws the menu, and on every way out gives the terminal back as it found it.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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
  // (Or what was written from the byte from on, alone.)
  bool Shows(const char* text, size_t from = 0) const {
    testing_support::MiniTerminal screen;
    screen.strict = false;
    screen.cp437 = cp437;
    screen.Feed(output.substr(std::min(from, output.size())));
    for (int row = 0; row < testing_support::MiniTerminal::kHeight; ++row)
      if (screen.RowText(row).find(text) != std::string::npos) return true;
    return false;
  }

  // Types bytes as one write, as a terminal sends them; true when all went.
  bool Type(const std::string& bytes) const {
    return write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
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
               unsigned short rows = 30, unsigned short columns = 100, const char* tmux = nullptr,
               const char* term = "xterm") {
  Terminal t;
  struct winsize size = {};
  size.ws_row = rows;
  size.ws_col = columns;
  t.child = forkpty(&t.master, nullptr, &modes, &size);
  if (t.child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    setenv("TERM", term, 1);  // not whatever the tests run under (CI may set none, or dumb)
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

struct WayOut {
  const char* name;
  std::vector<std::string> keys;  // typed after the menu is up; "" waits a second
  int signal_number;
  int exit_code;
};

// Every signal whose default action ends a process ends the program as SIGTERM does.
const WayOut kWaysOut[] = {
    {"CtrlC", {"\x03"}, 0, 255},
    {"MenuLastItem", {"\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", "\r"}, 0, 0},
    // The roster viewer reads the keyboard itself and never sees Ctrl-Break: a second
    // Ctrl-C within two seconds ends the run.
    {"CtrlCTwiceInTheRoster", {"\x1b[B", "\x1b[B", "\r", "", "\x03", "\x03"}, 0, 255},
    {"SIGTERM", {}, SIGTERM, 255},
    {"SIGINT", {}, SIGINT, 255},
    {"SIGHUP", {}, SIGHUP, 255},
    {"SIGQUIT", {}, SIGQUIT, 255},
    {"SIGUSR1", {}, SIGUSR1, 255},
    {"SIGALRM", {}, SIGALRM, 255},
    {"SIGXCPU", {}, SIGXCPU, 255},
    {"SIGRTMIN", {}, 0, 255},  // SIGRTMIN is no constant: sent below
    {"Crash", {}, SIGSEGV, 128 + SIGSEGV},
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class TerminalWayOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(TerminalWayOut, GivesTheTerminalBack) {
  const WayOut& c = GetParam();
  const std::string directory = testing_support::MakeTempDirectory(std::string("terminal_run_") + c.name);
  const struct termios cooked = CookedModes();
  Terminal t = Start(directory, cooked);
  ASSERT_GT(t.child, 0);
  t.Read(std::chrono::milliseconds(10000), "HELP ME!");
  t.Read(std::chrono::milliseconds(300));  // the signal handlers are set before the first frame
  EXPECT_NE(t.output.find("\x1b[?1049h"), std::string::npos) << "the alternate screen";
  EXPECT_TRUE(t.Shows("HELP ME!")) << "the menu is drawn";
  struct termios raw = {};
  tcgetattr(t.master, &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw input";
  // A key at a time, each sequence cut after its Esc (the rest 10 ms later, well within
  // the 60 ms a sequence is waited for).
  for (const std::string& key : c.keys) {
    if (key.empty()) t.Read(std::chrono::milliseconds(1000));
    const size_t cut = key.size() > 1 && key[0] == '\x1b' ? 1 : key.size();
    for (const std::string& part : {key.substr(0, cut), key.substr(cut)}) {
      if (part.empty()) continue;
      ASSERT_TRUE(t.Type(part));
      t.Read(std::chrono::milliseconds(part.size() < key.size() ? 10 : 200));
    }
  }
  if (c.signal_number) kill(t.child, c.signal_number);
  if (std::string(c.name) == "SIGRTMIN") kill(t.child, SIGRTMIN);
  EXPECT_EQ(t.Wait(), c.exit_code);
  // The last thing written puts the main screen back with the cursor shown.
  const size_t leave = t.output.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  EXPECT_NE(t.output.rfind("\x1b[?25h"), std::string::npos);
  EXPECT_GT(leave, t.output.rfind("\x1b[?1049h"));
  struct termios after = {};
  tcgetattr(t.master, &after);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), cooked.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_EQ(after.c_iflag & (ICRNL | IXON), cooked.c_iflag & (ICRNL | IXON));
  close(t.master);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalWayOut, ::testing::ValuesIn(kWaysOut),
                         [](const auto& info) { return std::string(info.param.name); });

// The state letter of /proc/PID/stat: R, S, T (stopped), ...
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t end = text.rfind(") ");
  return end == std::string::npos ? '?' : text[end + 2];
}

// SIGTSTP, as a job-control shell sends it: the shell gets its screen and modes back before
// the program stops; SIGCONT takes raw mode again and draws the whole screen anew.
TEST(TerminalRun, StopGivesTheTerminalBackAndContinueRedraws) {
  const std::string directory = testing_support::MakeTempDirectory("terminal_stop");
  int pid_pipe[2];
  ASSERT_EQ(pipe(pid_pipe), 0);
  const struct termios cooked = CookedModes();
  struct winsize size = {};
  size.ws_row = 30;
  size.ws_col = 100;
  Terminal t;
  t.child = forkpty(&t.master, nullptr, &cooked, &size);
  if (t.child == 0) {
    // The shell's part: the program runs in a process group of its own, in the foreground
    // (a group no shell controls would not stop). The shell ends with its exit code.
    const pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_IGN);
      tcsetpgrp(STDIN_FILENO, getpid());
      signal(SIGTTOU, SIG_DFL);
      if (chdir(directory.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm", 1);  // as Start: CI may set none
      setenv("COLORTERM", "truecolor", 1);
      setenv("SSH_CONNECTION", "test", 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("TMUX");
      execl(KOVAPPLY_BINARY, KOVAPPLY_BINARY, "--terminal", static_cast<char*>(nullptr));
      _exit(127);
    }
    if (write(pid_pipe[1], &program, sizeof program) != sizeof program) _exit(127);
    int status = 0;
    waitpid(program, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  close(pid_pipe[1]);
  pid_t program = -1;
  ASSERT_EQ(read(pid_pipe[0], &program, sizeof program), static_cast<ssize_t>(sizeof program));
  close(pid_pipe[0]);
  t.Read(std::chrono::milliseconds(10000), "HELP ME!");
  t.Read(std::chrono::milliseconds(300));
  ASSERT_TRUE(t.Shows("HELP ME!"));

  kill(program, SIGTSTP);
  for (int tries = 0; tries < 500 && ProcessState(program) != 'T'; ++tries) t.Read(std::chrono::milliseconds(10));
  ASSERT_EQ(ProcessState(program), 'T') << "stopped";
  t.Read(std::chrono::milliseconds(100));
  EXPECT_GT(t.output.rfind("\x1b[?1049l"), t.output.rfind("\x1b[?1049h")) << "the main screen is back";
  EXPECT_GT(t.output.rfind("\x1b[?25h"), t.output.rfind("\x1b[?25l")) << "with the cursor shown";
  struct termios modes = {};
  tcgetattr(t.master, &modes);
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), cooked.c_lflag & (ICANON | ECHO | ISIG)) << "cooked";

  const size_t before_continue = t.output.size();
  kill(program, SIGCONT);
  t.Read(std::chrono::milliseconds(3000));
  const size_t entered = t.output.find("\x1b[?1049h", before_continue);
  ASSERT_NE(entered, std::string::npos) << "the alternate screen again";
  EXPECT_TRUE(t.Shows("HELP ME!", entered)) << "the whole menu drawn anew";
  tcgetattr(t.master, &modes);
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw again";

  kill(program, SIGTERM);
  EXPECT_EQ(t.Wait(), 255);
  close(t.master);
}

// --baud on a terminal here, not only a caller's: the output at a modem's pace, the frames
// coalescing (no backlog: Ctrl-C still ends the run at once), and the terminal given back.
TEST(TerminalRun, BaudPacesATerminalHereToo) {
  const std::string directory = testing_support::MakeTempDirectory("terminal_baud");
  Terminal t = Start(directory, CookedModes(), "--baud=2400");
  ASSERT_GT(t.child, 0);
  for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       t.output.empty() && std::chrono::steady_clock::now() < until;)
    t.Read(std::chrono::milliseconds(10));  // the first bytes
  const size_t before = t.output.size();
  const auto from = std::chrono::steady_clock::now();
  t.Read(std::chrono::milliseconds(3000));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  const double bytes = static_cast<double>(t.output.size() - before);
  // 240 bytes a second at ten bits a byte, and the start screen has thousands waiting.
  EXPECT_LE(bytes, 240 * seconds + 100) << bytes << " bytes in " << seconds << " s";
  EXPECT_GE(bytes, 120 * seconds) << bytes << " bytes in " << seconds << " s";
  ASSERT_TRUE(t.Type("\x03"));
  EXPECT_EQ(t.Wait(), 255);
  EXPECT_GT(t.output.rfind("\x1b[?1049l"), t.output.rfind("\x1b[?1049h")) << "the main screen is back";
  close(t.master);
}

// A terminal smaller than 80 x 25 is asked to grow (not a BBS client, which is sent no
// query), the user is told how to make room, and once the terminal is big enough the
// screen is drawn.
TEST(TerminalRun, ASmallTerminalIsAskedToGrowAndTheUserToldHow) {
  struct Case {
    const char* option;
    const char* tmux;
    bool asks;
    unsigned short columns = 80;
  };
  const Case cases[] = {{nullptr, nullptr, true},
                        {nullptr, "/tmp/tmux-0/default,1,0", true},
                        {"--cp437", nullptr, false},
                        {nullptr, "/tmp/tmux-0/default,1,0", true, 79}};  // the status line is not what is short
  const std::string directory = testing_support::MakeTempDirectory("terminal_small");
  for (const Case& c : cases) {
    const std::string name = std::string(c.option ? c.option : "UTF-8") + (c.tmux ? " in tmux" : "") + " " +
                             std::to_string(c.columns) + " x 24";
    Terminal t = Start(directory, CookedModes(), c.option, 24, c.columns, c.tmux);
    t.cp437 = c.option != nullptr;
    ASSERT_GT(t.child, 0);
    const std::string says = "kovapply needs 80 x 25; this is " + std::to_string(c.columns) + " x 24.";
    t.Read(std::chrono::milliseconds(5000), says.c_str());
    EXPECT_TRUE(t.Shows(says.c_str())) << name;
    EXPECT_EQ(t.output.find("\x1b[8;25;80t") != std::string::npos, c.asks) << name;
    EXPECT_EQ(t.Shows("tmux set status off"), c.tmux != nullptr && c.columns == 80) << name;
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

// Terminals that cannot place the cursor are refused; the Linux console and a VT100 get
// what they can show: no query, no synchronized output or cursor shapes, 16 colours (the
// VT's eight and bold).
TEST(TerminalRun, EachTerminalGetsWhatItCanShowOrIsRefused) {
  const std::string directory = testing_support::MakeTempDirectory("terminal_kinds");
  {
    Terminal t = Start(directory, CookedModes(), nullptr, 30, 100, nullptr, "dumb");
    ASSERT_GT(t.child, 0);
    EXPECT_EQ(t.Wait(), 2);
    EXPECT_NE(t.output.find("this terminal (TERM=dumb) cannot place the cursor"), std::string::npos) << t.output;
    EXPECT_EQ(t.output.find("\x1b["), std::string::npos) << "nothing sent to it";
    close(t.master);
  }
  for (const char* term : {"linux", "vt100"}) {
    Terminal t = Start(directory, CookedModes(), nullptr, 30, 100, nullptr, term);
    ASSERT_GT(t.child, 0);
    t.Read(std::chrono::milliseconds(10000), "HELP ME!");
    EXPECT_TRUE(t.Shows("HELP ME!")) << term;
    kill(t.child, SIGTERM);
    EXPECT_EQ(t.Wait(), 255) << term;
    for (const char* never : {"\x1b[?u", "\x1b[c", "\x1b]", "\x1bP", "\x1b[?2026", " q", "38;2;", "38;5;"})
      EXPECT_EQ(t.output.find(never), std::string::npos) << term << ": " << ::testing::PrintToString(never);
    // The colour parameters of every SGR sequence: bright ones (90-97, 100-107) only on the
    // console, bold only on the VT.
    bool bright = false, bold = false;
    for (size_t at = t.output.find("\x1b["); at != std::string::npos; at = t.output.find("\x1b[", at + 1)) {
      const size_t end = t.output.find_first_not_of("0123456789;", at + 2);
      if (end == std::string::npos || t.output[end] != 'm') continue;
      std::istringstream parameters(t.output.substr(at + 2, end - at - 2));
      for (std::string p; std::getline(parameters, p, ';');) {
        bright = bright || (p.size() >= 2 && p[0] == '9') || (p.size() == 3 && p[0] == '1');
        bold = bold || p == "1";
      }
    }
    const bool vt = std::string(term) == "vt100";
    EXPECT_EQ(bright, !vt) << term;
    EXPECT_EQ(bold, vt) << term;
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
  // Down Down Enter in one write: the third item, the roster; a lone Esc leaves it.
  ASSERT_TRUE(t.Type("\x1b[B\x1b[B\r"));
  t.Read(std::chrono::milliseconds(5000), "PGUP & PGDN");
  ASSERT_TRUE(t.Shows("PGUP & PGDN")) << "Down Down Enter opens the roster";
  t.Read(std::chrono::milliseconds(1500));  // the glide down onto the list
  ASSERT_FALSE(t.Shows("HELP ME!"));
  ASSERT_TRUE(t.Type("\x1b"));
  t.Read(std::chrono::milliseconds(5000), "HELP ME!");
  ASSERT_TRUE(t.Shows("HELP ME!")) << "one Esc leaves the roster";
  // The form (after the glide back: keys during it go to the viewer, which ignores them):
  // letters, then a lone Esc clears them.
  t.Read(std::chrono::milliseconds(2000));
  ASSERT_TRUE(t.Type("\x1b[A\x1b[A\r"));
  t.Read(std::chrono::milliseconds(5000), "Handle:");
  t.Read(std::chrono::milliseconds(300));
  ASSERT_TRUE(t.Type("abc"));
  t.Read(std::chrono::milliseconds(2000), "Handle: abc");
  ASSERT_TRUE(t.Shows("Handle: abc"));
  ASSERT_TRUE(t.Type("\x1b"));
  t.Read(std::chrono::milliseconds(1000));
  EXPECT_FALSE(t.Shows("Handle: abc")) << "Esc alone clears the field";
  // The rest of the form pasted in one write, a 40-character plan among it; then the
  // answer, a key for the notice and the fifth item.
  const std::string plans = "Coding, Ansi Art and Music: all of them!";
  ASSERT_EQ(plans.size(), 40u);
  ASSERT_TRUE(t.Type("Zed Kool\rVoid Crew\rAlfred\r03-14-77\r12 Nowhere Lane\r1234 AB\rNowhere\r555-0101\r555-0102\rnn" +
                     plans + "\rBecause\ry x\x1b[B\x1b[B\x1b[B\x1b[B\r"));
  EXPECT_EQ(t.Wait(), 0);
  const std::string record = testing_support::ReadFileText(directory + "/APPLY.KOV");
  ASSERT_EQ(record.size(), 522u);
  EXPECT_EQ(record.substr(40, 9), "\x08Zed Kool");
  EXPECT_EQ(record.substr(390, 41), "\x28" + plans);
  EXPECT_EQ(record.substr(471, 8), "\x07" "Because");
  EXPECT_EQ(record[521], 'y');
  close(t.master);
}

// With an inbox on a terminal that is also standard error (an SSH ForceCommand), the
// line for the board's log goes to syslog, not into the screen; the record is delivered.
TEST(TerminalRun, AnInboxLogStaysOffTheScreen) {
  const std::string directory = testing_support::MakeTempDirectory("terminal_inbox");
  const std::string inbox = directory + "/inbox";
  ASSERT_EQ(mkdir(inbox.c_str(), 0700), 0);
  const std::string option = "--inbox=" + inbox;
  Terminal t = Start(directory, CookedModes(), option.c_str());
  ASSERT_GT(t.child, 0);
  t.Read(std::chrono::milliseconds(10000), "HELP ME!");
  t.Read(std::chrono::milliseconds(300));
  ASSERT_TRUE(t.Type("\r"));
  t.Read(std::chrono::milliseconds(5000), "Handle:");
  t.Read(std::chrono::milliseconds(300));
  ASSERT_TRUE(t.Type("Zed Kool\r\r\r\r\r\r\r\r\rnnPlans\rBecause\ry x\x1b[B\x1b[B\x1b[B\x1b[B\r"));
  EXPECT_EQ(t.Wait(), 0);
  size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(inbox)) kept += entry.file_size() == 522;
  EXPECT_EQ(kept, 1u);
  EXPECT_EQ(t.output.find("kept"), std::string::npos) << "the log line reached the screen";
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
      ASSERT_TRUE(t.Type(k));
      t.Read(std::chrono::milliseconds(300));
    }
    t.Read(std::chrono::milliseconds(1500), "pwned");  // the display shows the record
    t.Read(std::chrono::milliseconds(200));
    kill(t.child, SIGTERM);
    EXPECT_EQ(t.Wait(), 255) << mode;
    EXPECT_TRUE(t.Shows("pwned")) << mode << ": the field is shown";
    for (const std::string& sequence : {std::string("\x1b]"), std::string("\x1b[31mred"), std::string("\x9b"),
                                        std::string("\x1b" "c"), std::string("\x0e"), std::string("\x0f")})
      EXPECT_EQ(t.output.find(sequence), std::string::npos) << mode << ": " << ::testing::PrintToString(sequence);
    // The handle's BEL is written through the console, which rings the bell for it as the
    // BIOS does: the terminal gets its own bell, and nothing of the field as a control.
    EXPECT_EQ(std::count(t.output.begin(), t.output.end(), '\a'), 1) << mode;
    close(t.master);
  }
}

}  // namespace
